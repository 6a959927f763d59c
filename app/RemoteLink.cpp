#include "app/RemoteLink.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <poll.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/InputScript.hpp"
#include "engine/input/Input.hpp"

// At least 1, because afterFrame takes the frame count modulo every_.
RemoteLink::RemoteLink(int inputFd, std::FILE* output, int everyFrames)
    : fd_(inputFd), out_(output), every_(everyFrames > 0 ? everyFrames : 1) {}

void RemoteLink::beforeFrame(eng::Input& input) {
    for (const auto& k : keyUps_) input.keyUp(k);
    keyUps_.clear();
    for (const auto& e : std::exchange(later_, {})) play(e, input);
    readAvailable(input);
}

void RemoteLink::readAvailable(eng::Input& input) {
    const auto onLine = [&](std::string_view line, bool tooLong) { handleLine(line, tooLong, input); };
    // Read what is there now; a frame never waits for its client.
    const auto waiting = [&] { return input.queuedEvents() + later_.size(); };
    for (std::size_t budget = kMaxBytesPerFrame; !closed_ && budget > 0 && waiting() < kMaxWaitingEvents;) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) break;
        if (p.revents & POLLNVAL) {   // standard input closed before the start (<&-): none will come
            closed_ = true;
            break;
        }
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) break;
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, std::min(sizeof buf, budget));
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
        if (n <= 0) {
            closed_ = true;
            reader_.finish(onLine);
            break;
        }
        budget -= std::size_t(n);
        reader_.feed(std::string_view(buf, std::size_t(n)), onLine);
    }
}

void RemoteLink::handleLine(std::string_view line, bool tooLong, eng::Input& input) {
    ++lines_;
    if (tooLong) {
        answerError("longer than " + std::to_string(kMaxLineBytes) + " bytes; skipped to its end");
        return;
    }
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return;
    try {
        play(InputScript::parseLive(std::string(line)), input);
    } catch (const std::exception& ex) {
        answerError(ex.what());
    }
}

void RemoteLink::play(const InputScript::Event& e, eng::Input& input) {
    // A key pressed again in the frame of its press would fold into that one press (two Escapes
    // sent together would pause and not resume): the second press, and what follows it for the same
    // key, waits for the next frame, after the first press's release.
    if (e.kind == InputScript::Event::Key) {
        const auto sameKey = [&](const InputScript::Event& l) { return l.key == e.key; };
        const bool pressedNow = std::find(keyUps_.begin(), keyUps_.end(), e.key) != keyUps_.end();
        if ((e.phase == InputScript::Event::Press && pressedNow) || std::any_of(later_.begin(), later_.end(), sameKey)) {
            later_.push_back(e);
            return;
        }
    }
    if (InputScript::apply(input, e)) keyUps_.push_back(e.key);
}

void RemoteLink::answerError(const std::string& what) {
    // The message may quote the line's bytes, which need not be UTF-8: those are replaced, so that
    // the answer is always valid JSON.
    const nlohmann::json answer{{"error", "input line " + std::to_string(lines_) + ": " + what}};
    writeLine(answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool RemoteLink::frameDone() { return ++frames_ % every_ == 0 && !outputGone_; }

void RemoteLink::writeState(const nlohmann::json& state) {
    writeLine(state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void RemoteLink::writeLine(const std::string& text) {
    if (outputGone_) return;
    // With SIGPIPE ignored (main), a reader that went away shows as a failed write.
    if (std::fputs(text.c_str(), out_) < 0 || std::fputc('\n', out_) == EOF || std::fflush(out_) != 0) {
        outputGone_ = true;
        std::fprintf(stderr, "getaway: standard output cannot be written (%s): no more state lines; the run goes on\n",
                     std::strerror(errno));
    }
}
