#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/ObjectWatcher.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/Transform.hpp"

namespace eng {

class Component;
class World;

// A scene object: name, tag, layer, active flag, a transform, components and children.
// Objects are made and owned by their World (World::createObject, World::instantiate).
class GameObject {
public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return world_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // Moves under a new parent (null: a root). With keepWorldPlacement the object stays where it is in
    // the world; without, its local placement is kept and it moves with the new parent.
    void setParent(GameObject* newParent, bool keepWorldPlacement = true);
    // Moves the object to the front of its parent's children (drawn first among UI siblings).
    void setAsFirstSibling();
    // A descendant by a path of names separated by '/', or null.
    GameObject* find(std::string_view path) const;
    bool isDescendantOf(const GameObject* ancestor) const;

    // Components. add: made, registered and (when active) created and enabled at once.
    template <class T> T* addComponent();
    Component* addComponent(std::unique_ptr<Component> c);
    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool isPersistent() const { return persistent_; }
    bool isDestroyed() const { return destroyed_; }
    bool isAttached() const { return attached_; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }

    // Watchers hear of changes of the world placement and of the layer (see ObjectWatcher). A watcher
    // stops watching before it is destroyed.
    void watch(ObjectWatcher* w) { watchers_.push_back(w); }
    void unwatch(ObjectWatcher* w);

private:
    friend class World;
    friend class Transform;
    void tellWatchers() {
        for (ObjectWatcher* w : watchers_) w->objectChanged(*this);
    }
    void refreshActive(bool parentActive);

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;   // set when the world attaches the object
    bool attached_ = false;            // hooks run only once the world has attached it
    bool persistent_ = false;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<ObjectWatcher*> watchers_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
    std::size_t slot_ = 0;             // index in the world's object table
};

template <class T> T* GameObject::addComponent() {
    return static_cast<T*>(addComponent(std::make_unique<T>()));
}

template <class T> T* GameObject::getComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T> T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (GameObject* child : children_)
        if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : getComponents<T>()) out.push_back(t);
    for (GameObject* child : children_)
        for (T* t : child->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T> T* GameObject::getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

} // namespace eng
