/*
 * Looks up a node of a blueprint tree by its path of names, descending one level per recursive
 * call.
 */
#include "engine/scene/ObjectBlueprint.hpp"

namespace eng {

const ObjectBlueprint* ObjectBlueprint::find(const std::string& path) const {
    return const_cast<ObjectBlueprint*>(this)->find(path);
}

ObjectBlueprint* ObjectBlueprint::find(const std::string& path) {
    if (path.empty()) return this;
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (auto& c : children) {
        if (c.name != first) continue;
        if (slash == std::string::npos) return &c;
        // The first child with this name decides; later namesakes are not tried.
        return c.find(path.substr(slash + 1));
    }
    return nullptr;
}

} // namespace eng
