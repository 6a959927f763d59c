/*
 * Gathers bytes in pending_ across calls until a newline or the end of the stream completes the
 * line.
 */
#include "app/LineReader.hpp"

#include <utility>

void LineReader::take(std::string_view piece, const Handler& onLine) {
    if (skipping_ || piece.empty()) return;
    // Tested before appending, so pending_ stays within max_; a line of exactly max_ bytes passes.
    if (pending_.size() + piece.size() > max_) {
        pending_.clear();
        pending_.shrink_to_fit();
        skipping_ = true;
        onLine({}, true);
        return;
    }
    pending_.append(piece);
}

void LineReader::feed(std::string_view bytes, const Handler& onLine) {
    for (std::size_t nl; (nl = bytes.find('\n')) != std::string_view::npos; bytes.remove_prefix(nl + 1)) {
        take(bytes.substr(0, nl), onLine);
        // A refused line was already reported by take. The view is good only during the call.
        if (!std::exchange(skipping_, false)) onLine(pending_, false);
        pending_.clear();
    }
    take(bytes, onLine);
}

void LineReader::finish(const Handler& onLine) {
    if (!skipping_ && !pending_.empty()) onLine(pending_, false);
    pending_.clear();
    skipping_ = false;
}
