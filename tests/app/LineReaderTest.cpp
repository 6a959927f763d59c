/*
 * Checks how a byte stream is cut into lines under a length limit. Each case feeds its pieces to a
 * fresh reader, ends the stream and compares the lines handed to the callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LineReader.hpp"

namespace {

// Feeds the pieces as they might arrive from a pipe, then ends the stream; "!" stands for a line
// refused as too long.
std::vector<std::string> linesOf(const std::vector<std::string>& pieces, std::size_t max) {
    LineReader reader(max);
    std::vector<std::string> lines;
    const auto onLine = [&](std::string_view line, bool tooLong) { lines.push_back(tooLong ? "!" : std::string(line)); };
    for (const auto& p : pieces) reader.feed(p, onLine);
    // Hands over a last line that has no newline, such as "f" in the first case.
    reader.finish(onLine);
    return lines;
}

TEST(LineReader, CutsLinesAcrossPiecesAndRefusesLongOnesOnceWithoutKeepingThem) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"lines split anywhere", {"ab", "c\nd", "e\n\nf"}, {"abc", "de", "", "f"}},
        {"a line of exactly the limit", {"12345678\n"}, {"12345678"}},
        {"one byte past it, then a good line", {"123456789\nok\n"}, {"!", "ok"}},
        {"too long only once it has grown so", {"1234", "5678", "9", "0123\n", "ok"}, {"!", "ok"}},
        {"a long line that never ends", {"12345678", "9", std::string(100, 'x')}, {"!"}},
        {"the limit counts the piece before a newline", {"12345", "6789\nab\n"}, {"!", "ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The limit is 8 bytes without the newline: "1234" and "5678" just fit, "9" makes the line
        // too long, and the rest up to the newline is dropped under a single "!".
        EXPECT_EQ(linesOf(c.pieces, 8), c.lines);
    }
}

} // namespace
