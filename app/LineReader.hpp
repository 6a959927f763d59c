#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Cuts a stream of bytes that arrives in pieces into lines, without its "\n". A line longer than
// the limit is handed on once, as too long and without its text, the moment it passes the limit;
// the rest of it is dropped up to its newline, so that a sender that never ends its line costs no
// more memory than the limit.
class LineReader {
public:
    using Handler = std::function<void(std::string_view line, bool tooLong)>;

    explicit LineReader(std::size_t maxLineBytes) : max_(maxLineBytes) {}

    void feed(std::string_view bytes, const Handler& onLine);
    // The end of the stream: a last line without its newline is a line too.
    void finish(const Handler& onLine);

private:
    void take(std::string_view piece, const Handler& onLine);   // a piece without a newline

    std::size_t max_;
    std::string pending_;    // the current line's start, until its end arrives
    bool skipping_ = false;  // inside a line already refused as too long
};
