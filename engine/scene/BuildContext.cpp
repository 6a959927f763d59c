#include "engine/scene/BuildContext.hpp"

#include "engine/scene/GameObject.hpp"

namespace eng {

void BuildContext::resolveAll() {
    // Resolving may not add more, but iterate by index in case it does.
    for (std::size_t i = 0; i < deferred_.size(); ++i) deferred_[i](*this);
    deferred_.clear();
}

GameObject* BuildContext::find(const std::vector<GameObject*>& scopes, const std::string& path, int level) const {
    if (level < 0 || std::size_t(level) >= scopes.size()) return nullptr;
    GameObject* scope = scopes[std::size_t(level)];
    if (scope) return path.empty() ? scope : scope->find(path);
    // The scene's roots: the first name picks the root.
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (GameObject* r : roots_) {
        if (r->name() != first) continue;
        if (slash == std::string::npos) return r;
        if (GameObject* o = r->find(std::string_view(path).substr(slash + 1))) return o;
    }
    return nullptr;
}

} // namespace eng
