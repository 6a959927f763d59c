/*
 * Writes each content problem as file:line:column: at path: reason, without the parts not known,
 * and joins them into the exception's message.
 */
#include "engine/scene/ContentError.hpp"

namespace eng {

std::string ContentProblem::text() const {
    std::string s = file;
    if (line > 0) s += ":" + std::to_string(line);
    if (line > 0 && column > 0) s += ":" + std::to_string(column);
    if (!path.empty()) s += ": at " + path;
    return s + ": " + reason;
}

namespace {
std::string joined(const std::vector<ContentProblem>& ps) {
    std::string s;
    for (const auto& p : ps) {
        if (!s.empty()) s += "\n";
        s += p.text();
    }
    return s;
}
} // namespace

// The base class is built first, so joined reads the list before the move.
ContentError::ContentError(std::vector<ContentProblem> problems)
    : std::runtime_error(joined(problems)), problems_(std::move(problems)) {}

} // namespace eng
