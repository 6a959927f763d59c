/*
 * Checks timed input scripts, one JSON object per line, from text to their effect on a running
 * session. Parsing is tested on strings first: the order of the events, then the error each
 * malformed line raises. Loading is tested on paths that are not regular files. The fixture's
 * tests write a script into a temporary folder and create a session from it, which either plays
 * the events frame by frame or is refused with the script's error.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameSession.hpp"
#include "app/InputScript.hpp"
#include "engine/input/Input.hpp"
#include "tests/game/state/StateWorld.hpp"

namespace {

using Event = InputScript::Event;

// The script is out of order on purpose, with a blank line and an indented one, which must both be
// accepted. Sorted, the times run 0.25, 0.5, 0.5, 1, 1, 1.5.
TEST(InputScript, ParsesEventsAndOrdersThemByTime) {
    const InputScript s = InputScript::parse(R"({"t":0.5,"finger":0,"phase":"down","x":360,"y":900}

{"t":0.25,"key":"M"}
{"t":0.5,"finger":0,"phase":"move","x":370.5,"y":880}
  {"t":1.0,"key":"Z","phase":"down"}
{"t":1.5,"key":"Z","phase":"up"}
{"t":1,"finger":2,"phase":"up","x":370,"y":880}
)",
                                             "script.jsonl");
    const auto& e = s.events();
    // Seven lines give six events, as the blank one yields none.
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].kind, Event::Key);
    EXPECT_EQ(e[0].key, "M");
    // A key line without a phase is a whole press; with "down" or "up" it is only that half.
    EXPECT_EQ(e[0].phase, Event::Press);
    EXPECT_DOUBLE_EQ(e[0].t, 0.25);
    EXPECT_EQ(e[1].phase, Event::Down) << "equal times keep their order in the file";
    EXPECT_EQ(e[1].position, glm::vec2(360, 900));
    EXPECT_EQ(e[2].phase, Event::Move);
    EXPECT_EQ(e[2].position, glm::vec2(370.5f, 880));
    // Another tie: "1.0" and "1" are the same time, so Z's down stays ahead of the finger's up.
    EXPECT_EQ(e[3].kind, Event::Key);
    EXPECT_EQ(e[3].phase, Event::Down);
    EXPECT_EQ(e[4].kind, Event::Finger);
    EXPECT_EQ(e[4].finger, 2);
    EXPECT_EQ(e[4].phase, Event::Up);
    EXPECT_EQ(e[5].key, "Z");
    EXPECT_EQ(e[5].phase, Event::Up);
}

TEST(InputScript, MalformedLineNamesItsLineNumber) {
    const std::string good = R"({"t":0,"key":"M"})";
    // Must outlive the table below, which keeps only a pointer to its characters.
    const std::string deep(100000, '[');
    struct Case {
        const char* bad;
        const char* reason;
    };
    // Each reason is a fragment the message must contain. The large numbers fail in different
    // ways: 4294967296 is 2^32 and would wrap to 0 in 32 bits, 1e39 fits a double but not a float,
    // and 1e999 does not even fit a double, so the JSON parser itself refuses it.
    const Case cases[] = {
        {R"({"t":1, oops})", "parse"},
        {R"([1, 2])", "expected an object"},
        {R"({"key":"M"})", "\"t\""},
        {R"({"t":-1,"key":"M"})", "\"t\""},
        {R"({"t":1,"finger":0,"phase":"hover","x":1,"y":2})", "down, move or up"},
        {R"({"t":1,"finger":0,"phase":"down","x":1})", "\"x\" and \"y\""},
        {R"({"t":1,"finger":-1,"phase":"down","x":1,"y":2})", "\"finger\""},
        {R"({"t":1,"finger":4294967296,"phase":"down","x":1,"y":2})", "\"finger\""},
        {R"({"t":1,"finger":0,"key":"M"})", "either"},
        {R"({"t":1,"key":"M","phase":"press"})", "down or up"},
        {R"({"t":1,"key":"M","when":2})", "unknown key \"when\""},
        {R"({"t":1,"mouse":"click","x":1,"y":2})", "\"mouse\" is \"move\""},
        {R"({"t":1,"mouse":"move","y":2})", "\"x\" and \"y\""},
        {R"({"t":1,"mouse":"move","x":1,"y":2,"finger":0})", "either"},
        // Numbers past what the game can hold would turn positions into infinities and NaN for good.
        {R"({"t":1,"finger":0,"phase":"down","x":1e39,"y":2})", "from -100000 to 100000"},
        {R"({"t":1,"finger":0,"phase":"move","x":1,"y":-1e39})", "from -100000 to 100000"},
        {R"({"t":1,"finger":0,"phase":"down","x":1e999,"y":2})", "number overflow"},
        {R"({"t":1,"mouse":"move","x":1e39,"y":2})", "from -100000 to 100000"},
        {R"({"t":1e308,"key":"M"})", "\"t\""},
        {R"({"t":1,"finger":18446744073709551615,"phase":"down","x":1,"y":2})", "\"finger\""},
        // Refused before a line of brackets builds a tree of a hundred thousand arrays.
        {deep.c_str(), "nested deeper than 8 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        try {
            // The bad line is the third: the good line is 1 and the blank one 2, so blank lines
            // must count in the numbering.
            InputScript::parse(good + "\n\n" + c.bad + "\n" + good + "\n", "play.jsonl");
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "parsed";
        } catch (const std::runtime_error& e) {
            const std::string m = e.what();
            // Finding the prefix at position 0 means the message starts with the file name and
            // line.
            EXPECT_EQ(m.rfind("play.jsonl:3: ", 0), 0u) << m;
            EXPECT_NE(m.find(c.reason), std::string::npos) << m;
        }
    }
}

TEST(InputScript, OnlyARegularFileIsRead) {
    state_test::TempDir dir;
    const auto fifo = dir.path() / "script.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Reading /dev/zero would never reach an end, so the kind of file has to be checked before its
    // contents are read.
    const std::filesystem::path paths[] = {fifo, dir.path(), "/dev/zero"};
    for (const auto& p : paths) {
        SCOPED_TRACE(p);
        try {
            InputScript::load(p.string());   // a FIFO with no writer would block here for good
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
    }
}

// Drives a whole session the way the program does, with the script read from a file.
class ScriptedSession : public ::testing::Test {
protected:
    // Declared before dir, which is initialised from it; members are built in order of
    // declaration.
    state_test::TempDir temp;
    const std::filesystem::path dir = temp.path();
};

// Steps the session by hand and notes the frame in which each scripted event shows up in the input
// service.
TEST_F(ScriptedSession, FeedsEventsInTheFrameTheirTimeComes) {
    {
        // The inner block closes the stream, so the script is fully on disk before the session
        // reads it.
        std::ofstream out(dir / "script.jsonl");
        out << R"({"t":0.5,"finger":0,"phase":"down","x":360,"y":900})" "\n"
            << R"({"t":0.75,"finger":0,"phase":"move","x":300,"y":800})" "\n"
            << R"({"t":0.75,"mouse":"move","x":100,"y":200})" "\n"
            << R"({"t":1.0,"key":"M"})" "\n"
            << R"({"t":1.0,"finger":0,"phase":"up","x":300,"y":800})" "\n"
            << R"({"t":1.0,"key":"Z","phase":"down"})" "\n";
    }
    Options o;
    o.headless = true;
    o.seconds = 2;
    o.inputScript = (dir / "script.jsonl").string();
    o.dataDir = (dir / "data").string();
    std::string error;
    auto session = GameSession::create(o, error);
    ASSERT_TRUE(session) << error;
    auto& in = session->world().service<eng::Input>();

    // At 60 frames a second, t = 0.5 s is frame 30, 0.75 s frame 45 and 1 s frame 60.
    int began = 0, moved = 0, ended = 0, pressed = 0, released = 0, pointed = 0;
    // Seventy frames run past the last events at frame 60 and leave room for the key's release one
    // frame later.
    for (int frame = 1; frame <= 70; ++frame) {
        session->frame(1.0f / 60);
        if (const eng::Finger* f = in.finger(0)) {
            // Overwritten on every frame that shows the phase, so a phase lasting too long would
            // move the number past the expected one.
            if (f->phase == eng::TouchPhase::Began) began = frame;
            if (f->phase == eng::TouchPhase::Moved) moved = frame;
            if (f->phase == eng::TouchPhase::Ended) {
                ended = frame;
                EXPECT_EQ(f->position, glm::vec2(300, 800));
                EXPECT_EQ(f->startPosition, glm::vec2(360, 900));
            }
        }
        // Only the first match counts, because the pointer stays where it was put.
        if (!pointed && in.mousePosition() == glm::vec2(100, 200)) pointed = frame;
        if (in.getKeyDown("M")) pressed = frame;
        if (in.getKeyUp("M")) released = frame;
    }
    EXPECT_EQ(began, 30);
    EXPECT_EQ(moved, 45);
    EXPECT_EQ(pointed, 45) << "the mouse pointer, on its own";
    EXPECT_EQ(ended, 60);
    EXPECT_EQ(pressed, 60);
    EXPECT_EQ(released, 61) << "a press is down for one frame";
    EXPECT_FALSE(in.getKey("M"));
    EXPECT_TRUE(in.getKey("Z")) << "a key put down stays held";
}

TEST_F(ScriptedSession, BadScriptStopsTheSessionBeforeItRuns) {
    {
        std::ofstream out(dir / "bad.jsonl");
        // The second line is valid JSON, but its time is a string.
        out << R"({"t":0.5,"key":"M"})" "\n" << R"({"t":"soon","key":"M"})" "\n";
    }
    Options o;
    o.inputScript = (dir / "bad.jsonl").string();
    o.dataDir = (dir / "data").string();
    std::string error;
    EXPECT_FALSE(GameSession::create(o, error));
    // Searched for anywhere in the message, since the script was given by its full path.
    EXPECT_NE(error.find("bad.jsonl:2:"), std::string::npos) << error;
}

} // namespace
