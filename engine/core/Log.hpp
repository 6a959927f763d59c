#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace eng {

// The engine log: plain text lines. The program echoes them to stderr; tests read them back.
// A game left running for hours keeps writing (a line or so a minute), so only the latest
// kKeptLines stay to be read back; the echo has them all.
class Log {
public:
    static constexpr std::size_t kKeptLines = 2000;

    void write(std::string_view line);
    void setEcho(bool toStderr) { echo_ = toStderr; }

    const std::deque<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;   // some kept line contains the text
    void clear() { lines_.clear(); }

private:
    std::deque<std::string> lines_;
    bool echo_ = false;
};

} // namespace eng
