#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The engine log: plain text lines. The program echoes them to stderr; tests read them back.
class Log {
public:
    void write(std::string_view line);
    void setEcho(bool toStderr) { echo_ = toStderr; }

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;   // some line contains the text
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    bool echo_ = false;
};

} // namespace eng
