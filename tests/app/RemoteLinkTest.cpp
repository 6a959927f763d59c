#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/RemoteLink.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"

namespace {

struct Pipe {
    int readEnd = -1, writeEnd = -1;
    Pipe() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        readEnd = fds[0];
        writeEnd = fds[1];
    }
};

// A link reading from a pipe the test writes into, answering into a temporary file.
struct Remote {
    Remote() { ::fcntl(writeEnd, F_SETFL, O_NONBLOCK); }
    ~Remote() {
        ::close(readEnd);
        if (writeEnd >= 0) ::close(writeEnd);
        std::fclose(out);
    }
    // Sends the bytes, a frame's read at a time when they do not fit in the pipe, then ends input.
    void sendAndClose(const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::write(writeEnd, bytes.data() + at, bytes.size() - at);
            if (n > 0) at += std::size_t(n);
            link.beforeFrame(input);
        }
        ::close(writeEnd);
        writeEnd = -1;
        for (int frame = 0; frame < 1000 && !link.closed(); ++frame) link.beforeFrame(input);
        ASSERT_TRUE(link.closed());
    }
    // Bytes that fit in the pipe, then the end of input; no frame has read them yet.
    void sendOnly(const std::string& bytes) {
        ASSERT_EQ(::write(writeEnd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(writeEnd);
        writeEnd = -1;
    }
    // Every line written, each of which must be JSON.
    std::vector<nlohmann::json> answers() {
        std::vector<nlohmann::json> all;
        std::rewind(out);
        std::string line;
        for (int c; (c = std::fgetc(out)) != EOF;) {
            if (c != '\n') {
                line += char(c);
                continue;
            }
            all.push_back(nlohmann::json::parse(line));   // throws on bytes that are not UTF-8
            line.clear();
        }
        return all;
    }

    Pipe pipe;
    int readEnd = pipe.readEnd, writeEnd = pipe.writeEnd;
    std::FILE* out = std::tmpfile();
    std::shared_ptr<const eng::Content> content = eng::Content::fromFiles({{"scenes/Empty.json", R"({"objects": []})"}});
    eng::World world{eng::WorldConfig{1, content}};
    eng::Input& input = world.service<eng::Input>();
    RemoteLink link{readEnd, out, 1};
};

// Whatever a bad line holds, it is answered with one error naming it, in valid JSON, and the
// lines after it still play.
TEST(RemoteLink, EveryBadLineIsAnsweredAndPlayGoesOn) {
    struct Case {
        const char* what;
        std::string line;
        const char* says;
    };
    const Case cases[] = {
        {"a byte that is not UTF-8", "\xff", "malformed JSON"},
        {"such a byte inside a text", "{\"key\":\"\xfe\xff\"}", "malformed JSON"},
        {"a valid event with such a key", "{\"key\":\"M\",\"\xc3\":1}", "malformed JSON"},
        {"nesting within the length", std::string(4000, '['), "nested deeper than 8 levels"},
        {"a line past the limit", std::string(10 << 20, '['), "longer than 4096 bytes"},
        {"zeros without a newline for megabytes", std::string(3 << 20, '\0'), "longer than 4096 bytes"},
        {"an event that means nothing", R"({"finger":0,"phase":"jump","x":1,"y":2})", "down, move or up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Remote fresh;
        fresh.sendAndClose("{\"key\":\"A\"}\n" + c.line + "\n{\"finger\":3,\"phase\":\"down\",\"x\":5,\"y\":6}\n");
        const auto all = fresh.answers();
        ASSERT_EQ(all.size(), 1u);
        const std::string error = all[0].at("error");
        EXPECT_EQ(error.rfind("input line 2: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(fresh.link.linesRead(), 3u);
        fresh.input.beginFrame();
        EXPECT_TRUE(fresh.input.getKeyDown("A"));
        ASSERT_NE(fresh.input.finger(3), nullptr) << "the line after the bad one plays";
    }
}

// Events sent together go into the next frame, but for a finger or a key that has already been
// put down and lifted in it: its next touch or press waits a frame, so that none is folded into
// the one before.
TEST(RemoteLink, EventsSentTogetherPlayAtOnceButNoTouchOrPressIsFolded) {
    Remote r;
    r.sendOnly(R"({"key":"Escape"}
{"finger":0,"phase":"down","x":1,"y":1}
{"finger":0,"phase":"up","x":1,"y":1}
{"key":"Escape"}
{"finger":0,"phase":"down","x":2,"y":2}
{"finger":1,"phase":"down","x":3,"y":3}
{"key":"M"}
)");
    struct Frame {
        bool escape, m, finger1;
        eng::TouchPhase finger0;
    };
    std::vector<Frame> seen;
    for (int frame = 0; frame < 3; ++frame) {
        r.link.beforeFrame(r.input);
        r.input.beginFrame();
        const eng::Finger* f0 = r.input.finger(0);
        seen.push_back({r.input.getKeyDown("Escape"), r.input.getKeyDown("M"), r.input.finger(1) != nullptr,
                        f0 ? f0->phase : eng::TouchPhase::None});
    }
    EXPECT_TRUE(seen[0].escape && seen[0].m && seen[0].finger1) << "all that can, in the first frame";
    EXPECT_EQ(seen[0].finger0, eng::TouchPhase::Ended);
    EXPECT_TRUE(seen[1].escape) << "the second Escape, a frame later";
    EXPECT_EQ(seen[1].finger0, eng::TouchPhase::Began) << "the second touch, a frame later";
    EXPECT_FALSE(seen[2].escape);
}

// A sender that never stops (cat /dev/zero) cannot hold a frame up: each frame reads a bounded
// share of what is there, and a megabyte takes several frames.
TEST(RemoteLink, AFrameReadsABoundedShareOfAFloodingSender) {
    std::FILE* flood = std::tmpfile();
    const std::string zeros(1 << 20, '\0');
    std::fwrite(zeros.data(), 1, zeros.size(), flood);
    std::fflush(flood);
    std::rewind(flood);
    Remote r;
    RemoteLink fromFlood(::fileno(flood), r.out, 1);
    fromFlood.beforeFrame(r.input);
    EXPECT_FALSE(fromFlood.closed()) << "the whole megabyte was read in one frame";
    int frames = 1;
    for (; frames < 100 && !fromFlood.closed(); ++frames) fromFlood.beforeFrame(r.input);
    EXPECT_TRUE(fromFlood.closed());
    EXPECT_GE(frames, 4);
    ASSERT_EQ(r.answers().size(), 1u) << "one line, refused once";
    std::fclose(flood);
}

// A flood of taps of one finger, which play one a frame, is read only as fast as it plays: the
// rest stays unread, and the events waiting stay bounded.
TEST(RemoteLink, AFloodOfTapsWaitsUnreadRatherThanPilingUp) {
    std::FILE* flood = std::tmpfile();
    for (int i = 0; i < 50000; ++i) std::fputs("{\"finger\":0,\"phase\":\"down\",\"x\":1,\"y\":1}\n{\"finger\":0,\"phase\":\"up\",\"x\":1,\"y\":1}\n", flood);
    std::fflush(flood);
    std::rewind(flood);
    Remote r;
    RemoteLink fromFlood(::fileno(flood), r.out, 1);
    std::size_t most = 0;
    for (int frame = 0; frame < 100; ++frame) {
        fromFlood.beforeFrame(r.input);
        most = std::max(most, r.input.queuedEvents());
        r.input.beginFrame();
    }
    EXPECT_FALSE(fromFlood.closed()) << "all read in 100 frames";
    EXPECT_LT(most, RemoteLink::kMaxWaitingEvents + 1000);
    std::fclose(flood);
}

// Standard input closed before the start (getaway --remote <&-) is input that has ended, not one
// that a run without --seconds would wait on for ever.
TEST(RemoteLink, InputNeverOpenHasEnded) {
    Remote r;
    Pipe never;
    ::close(never.readEnd);
    ::close(never.writeEnd);
    RemoteLink fromNothing(never.readEnd, r.out, 1);
    fromNothing.beforeFrame(r.input);
    EXPECT_TRUE(fromNothing.closed());
}

// A reader that has gone away ends the state lines, not the program.
TEST(RemoteLink, AReaderThatWentAwayStopsTheStateLinesOnly) {
    Pipe input, output;
    ::close(output.readEnd);
    std::FILE* gone = ::fdopen(output.writeEnd, "w");
    const auto old = std::signal(SIGPIPE, SIG_IGN);   // as the program has it
    RemoteLink toNobody(input.readEnd, gone, 1);
    for (int frame = 0; frame < 3; ++frame)
        if (toNobody.frameDone()) toNobody.writeState({{"frames", frame}});
    EXPECT_TRUE(toNobody.outputGone());
    EXPECT_FALSE(toNobody.frameDone()) << "no state line is made for nobody";
    std::signal(SIGPIPE, old);
    std::fclose(gone);
    ::close(input.readEnd);
    ::close(input.writeEnd);
}

} // namespace
