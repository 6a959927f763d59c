/*
 * Keeps the newest lines in memory for searching, optionally copying each to stderr.
 */
#include "engine/core/Log.hpp"

#include <cstdio>

namespace eng {

void Log::write(std::string_view line) {
    lines_.emplace_back(line);
    // Each call adds one line, so dropping one restores the limit.
    if (lines_.size() > kKeptLines) lines_.pop_front();
    if (echo_) {
        // Written by length: a string_view need not end in a null.
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
}

bool Log::contains(std::string_view text) const {
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

} // namespace eng
