#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/InputScript.hpp"
#include "app/LineReader.hpp"

namespace eng { class Input; }

// The live mode for outside programs (--remote): input events arrive on a file descriptor (standard
// input), one JSON object a line in the input-script format without "t", and go into the input
// service before the next frame; every N frames the report's state goes out as one JSON line. A bad
// line, whatever its bytes, is answered with {"error": "..."} on the same output and skipped, so
// that a client sees what it sent wrong and play goes on.
class RemoteLink {
public:
    // An event is well under 100 bytes; a line past this is refused unread.
    static constexpr std::size_t kMaxLineBytes = 4096;
    // What one frame reads at most, so that a sender that never stops cannot hold a frame up.
    static constexpr std::size_t kMaxBytesPerFrame = 256 * 1024;
    // Events that wait for a frame (the taps of one finger play one a frame) beyond which nothing
    // more is read: the rest waits in the pipe, and a client that floods is slowed down, not the
    // program's memory grown without end.
    static constexpr std::size_t kMaxWaitingEvents = 4096;

    RemoteLink(int inputFd, std::FILE* output, int everyFrames);

    // Whatever whole lines have arrived, read without waiting, into the input service.
    void beforeFrame(eng::Input& input);
    // Counts the frame; true when this frame's state line is due.
    bool frameDone();
    void writeState(const nlohmann::json& state);
    // The other end has closed its side: no more input will come.
    bool closed() const { return closed_; }
    // The reader of the output has gone away: no more lines are written, the run goes on.
    bool outputGone() const { return outputGone_; }
    std::uint64_t linesRead() const { return lines_; }

private:
    void readAvailable(eng::Input& input);
    void handleLine(std::string_view line, bool tooLong, eng::Input& input);
    void play(const InputScript::Event& e, eng::Input& input);
    void answerError(const std::string& what);
    void writeLine(const std::string& text);

    int fd_;
    std::FILE* out_;
    int every_;
    long frames_ = 0;
    std::uint64_t lines_ = 0;   // a client may send for months
    bool closed_ = false;
    bool outputGone_ = false;
    LineReader reader_{kMaxLineBytes};
    std::vector<std::string> keyUps_;       // keys pressed last frame, released now
    std::vector<InputScript::Event> later_; // key events held for the next frame, in order
};
