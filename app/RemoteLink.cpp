/*
 * Joins a client's stream of lines to the frame loop. beforeFrame drains the descriptor, cuts the
 * text at newlines and hands each line to handleLine, which makes it input or answers with an
 * error. afterFrame counts frames and writes state to the same output, flushed each time so that
 * the client need not wait for a full buffer.
 */
#include "app/RemoteLink.hpp"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/GameSession.hpp"
#include "app/report/ReportSection.hpp"
#include "engine/input/Input.hpp"

// At least 1, because afterFrame takes the frame count modulo every_.
RemoteLink::RemoteLink(int inputFd, std::FILE* output, int everyFrames)
    : fd_(inputFd), out_(output), every_(everyFrames > 0 ? everyFrames : 1) {}

void RemoteLink::beforeFrame(eng::Input& input) {
    for (const auto& k : keyUps_) input.keyUp(k);
    keyUps_.clear();
    // Read what is there now; a frame never waits for its client.
    while (!closed_) {
        pollfd p{fd_, POLLIN, 0};
        // POLLHUP alone still leads to the read, whose 0 marks the end of input.
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) break;
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
        if (n <= 0) {
            closed_ = true;
            break;
        }
        pending_.append(buf, std::size_t(n));
    }
    std::size_t start = 0;
    for (std::size_t nl; (nl = pending_.find('\n', start)) != std::string::npos; start = nl + 1)
        handleLine(pending_.substr(start, nl - start), input);
    // What follows the last newline stays for a later frame: "a\nb\nc" gives two lines and keeps
    // "c".
    pending_.erase(0, start);
    if (closed_ && !pending_.empty()) {   // a last line without its newline
        handleLine(pending_, input);
        pending_.clear();
    }
}

void RemoteLink::handleLine(const std::string& line, eng::Input& input) {
    ++lines_;
    if (line.find_first_not_of(" \t\r") == std::string::npos) return;
    try {
        const InputScript::Event e = InputScript::parseLive(line);
        if (InputScript::apply(input, e)) keyUps_.push_back(e.key);
    } catch (const std::exception& ex) {
        const std::string msg = "input line " + std::to_string(lines_) + ": " + ex.what();
        std::fprintf(out_, "%s\n", nlohmann::json{{"error", msg}}.dump().c_str());
        std::fflush(out_);
    }
}

void RemoteLink::afterFrame(GameSession& session) {
    if (++frames_ % every_ != 0) return;
    std::fprintf(out_, "%s\n", buildReport(session).dump().c_str());
    std::fflush(out_);
}
