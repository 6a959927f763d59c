/*
 * Keeps the process-wide list of folder expanders in order of registration; adding a folder again
 * replaces its expander in place.
 */
#include "engine/scene/ContentExpanders.hpp"

namespace eng {

ContentExpanders& ContentExpanders::get() {
    static ContentExpanders registry;
    return registry;
}

void ContentExpanders::add(std::string folder, Expand expand) {
    for (auto& [f, e] : expanders_)
        if (f == folder) {
            e = std::move(expand);
            return;
        }
    expanders_.emplace_back(std::move(folder), std::move(expand));
}

} // namespace eng
