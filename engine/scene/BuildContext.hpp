#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

class GameObject;
class World;

// While a scene or a template copy is being built: collects the references to resolve once every
// object of the copy exists. A reference names a path inside a scope: the copy of the template it
// was written in (level 0), the file that placed that copy (level 1), and so on outward.
class BuildContext {
public:
    explicit BuildContext(World& world) : world_(world) {}

    World& world() const { return world_; }
    // The scopes of the component being filled, nearest first; null stands for the scene's roots.
    const std::vector<GameObject*>& scopes() const { return scopes_; }
    void setScopes(std::vector<GameObject*> s) { scopes_ = std::move(s); }
    void setRoots(std::vector<GameObject*> r) { roots_ = std::move(r); }

    void defer(std::function<void(BuildContext&)> resolve) { deferred_.push_back(std::move(resolve)); }
    void resolveAll();
    // The object at a path from the given scopes and level; null when it is not there.
    GameObject* find(const std::vector<GameObject*>& scopes, const std::string& path, int level) const;

private:
    World& world_;
    std::vector<GameObject*> scopes_;
    std::vector<GameObject*> roots_;
    std::vector<std::function<void(BuildContext&)>> deferred_;
};

} // namespace eng
