/*
 * Builds slash-joined paths, such as /objects/3, and stamps each reported problem with the current
 * one.
 */
#include "engine/scene/ParseContext.hpp"

namespace eng {

std::string ParseContext::path() const {
    std::string s;
    for (const auto& p : path_) s += "/" + p;
    return s.empty() ? "/" : s;
}

void ParseContext::error(const std::string& reason) { problems_.push_back({file_, path(), 0, reason}); }

} // namespace eng
