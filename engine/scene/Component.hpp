#pragma once
#include <cstdint>
#include <memory>

#include "engine/scene/Ref.hpp"
#include "engine/scene/Routine.hpp"

namespace eng {

class Collider;
class GameObject;
class Transform;
class World;
struct TypeInfo;

// The base of every game class. The world calls the hooks, in the order written down in
// docs/lifecycle.md:
//   onCreate      once, when the object is first active (a loaded scene: every one before any onStart)
//   onEnable      each time the component becomes active and enabled
//   onStart       once, before its first onFrame or onPhysicsStep
//   onPhysicsStep every fixed step of 0.02 s of scaled time
//   onFrame, onLateFrame   every frame, in creation order
//   onGui         every frame, after onLateFrame, for overlay labels
//   onDisable     when it stops being active and enabled; onDestroy when destroyed (if created)
// A component of an inactive object, or a disabled one, gets no frame, step or contact hooks.
class Component {
public:
    virtual ~Component();
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <class T> T* getComponent() const;

    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle& handle);
    void stopAllRoutines();
    bool isRunning(RoutineHandle handle) const;

    const TypeInfo* typeInfo() const { return type_; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }

protected:
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onPhysicsStep() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onGui() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(Collider&) {}
    virtual void onCollisionExit(Collider&) {}

private:
    friend class World;
    friend class GameObject;
    friend class ContactDispatch;

    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
    bool enabled_ = true;
    bool created_ = false;     // onCreate ran
    bool live_ = false;        // onEnable ran and onDisable has not
    bool started_ = false;     // onStart ran
    bool startQueued_ = false;
    bool destroying_ = false;
    std::size_t slot_ = 0;     // index in the world's component table
};

} // namespace eng

#include "engine/scene/GameObject.hpp"

template <class T> T* eng::Component::getComponent() const { return owner_->getComponent<T>(); }
