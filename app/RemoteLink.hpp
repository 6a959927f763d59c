#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "app/InputScript.hpp"

namespace eng { class Input; }
class GameSession;

// The live mode for outside programs (--remote): input events arrive on a file descriptor (standard
// input), one JSON object a line in the input-script format without "t", and take effect at the
// next frame; every N frames the report's state goes out as one JSON line. A bad line is answered
// with {"error": "..."} on the same output and skipped, so that a client sees what it sent wrong.
class RemoteLink {
public:
    RemoteLink(int inputFd, std::FILE* output, int everyFrames);

    // Whatever whole lines have arrived, read without waiting, into the input service.
    void beforeFrame(eng::Input& input);
    // Counts the frame; every N frames writes the state line.
    void afterFrame(GameSession& session);
    // The other end has closed its side: no more input will come.
    bool closed() const { return closed_; }
    int linesRead() const { return lines_; }

private:
    void handleLine(const std::string& line, eng::Input& input);

    int fd_;
    std::FILE* out_;
    int every_;
    long frames_ = 0;
    int lines_ = 0;
    bool closed_ = false;
    std::string pending_;                   // a line's start, until its end arrives
    std::vector<std::string> keyUps_;       // keys pressed last frame, released now
};
