/*
 * Carries out the tree operations of scene objects: activity, parenting, lookup by path and adding
 * components. An object's effective activity combines its own flag with its parent's, and
 * setActive and setParent both recompute it through refreshActive. Until the world attaches an
 * object, only its own flags and links change here; afterwards the world is also told of root
 * changes, activity changes and new components.
 */
#include "engine/scene/GameObject.hpp"

#include <algorithm>

#include "engine/scene/Component.hpp"
#include "engine/scene/World.hpp"

namespace eng {

GameObject::GameObject(World& world, std::string name) : world_(world), name_(std::move(name)), transform_(*this) {}

// The token is shared, so its holders can outlive the object and still read that it is gone.
GameObject::~GameObject() { token_->alive = false; }

std::shared_ptr<LifeToken> lifeTokenOf(const GameObject* o) { return o->lifeToken(); }
std::shared_ptr<LifeToken> lifeTokenOf(const Transform* t) { return t->gameObject().lifeToken(); }

void GameObject::setLayer(int l) {
    if (l == layer_) return;
    layer_ = l;
    tellWatchers();
}

void GameObject::unwatch(ObjectWatcher* w) { watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), w), watchers_.end()); }

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // Children depend only on this combined value, so while it stays the same the whole subtree
    // can be left alone.
    if (now == activeInHierarchy_) return;
    if (!attached_) {
        // Not in the world yet: only the flag changes; hooks come when the world attaches the tree.
        activeInHierarchy_ = now;
        for (GameObject* c : children_) c->refreshActive(now);
        return;
    }
    if (now) world_.activate(this);
    else world_.deactivate(this);
}

void GameObject::setParent(GameObject* newParent, bool keepWorldPlacement) {
    // Parenting to itself or to a descendant would close a loop, and walks up parent_ would never
    // end.
    if (newParent == parent_ || newParent == this || (newParent && newParent->isDescendantOf(this))) return;
    // The world placement is read before relinking, while the old parent still defines it.
    const glm::vec3 pos = transform_.position();
    const glm::quat rot = transform_.rotation();
    const glm::vec3 scale = transform_.lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else if (attached_) {
        world_.setRoot(this, false);
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    else if (attached_) world_.setRoot(this, true);
    transform_.parentChanged();
    if (keepWorldPlacement) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
        const glm::vec3 ps = parent_ ? parent_->transform_.lossyScale() : glm::vec3(1);
        // Undoes the parent's scale per axis: world scale 6 under parent scale -2 gives -3. The
        // floor prevents a division by zero, and a zero parent axis yields 0.
        transform_.setLocalScale(scale / glm::max(glm::abs(ps), glm::vec3(1e-9f)) * glm::sign(ps));
    }
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::setAsFirstSibling() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    // Siblings keep their order: moving C in [A, B, C] gives [C, A, B].
    std::rotate(siblings.begin(), it, it + 1);
}

GameObject* GameObject::find(std::string_view path) const {
    if (path.empty()) return const_cast<GameObject*>(this);
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (GameObject* c : children_) {
        if (c->name_ != first) continue;
        if (slash == std::string_view::npos) return c;
        // A failed branch falls through to the next sibling of the same name.
        if (GameObject* o = c->find(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

bool GameObject::isDescendantOf(const GameObject* ancestor) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    if (attached_) {
        world_.registerComponent(raw);
        if (activeInHierarchy_) {
            // Made at run time: created and enabled at once, started before its first frame.
            raw->created_ = true;
            raw->onCreate();
            // onCreate may disable the component or deactivate the object, so both flags are read
            // after it.
            if (raw->enabled_ && activeInHierarchy_) world_.enableComponent(raw);
        }
    }
    return raw;
}

} // namespace eng
