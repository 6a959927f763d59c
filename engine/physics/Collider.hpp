#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"
#include "engine/scene/ObjectWatcher.hpp"

namespace eng {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct ColliderRec;
}

// The solid a collider stands for, in its object's local frame and before the object's scale.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    glm::vec3 center{0};
    glm::vec3 size{1};      // box: full edge lengths
    float radius = 0.5f;    // sphere and capsule
    float height = 2;       // capsule: from end to end, caps included
    int direction = 1;      // capsule: its long axis, 0 x, 1 y, 2 z
    bool operator==(const ColliderShape&) const = default;
};

// The base of BoxCollider, SphereCollider and CapsuleCollider.
//
// A collider belongs to the nearest enabled Rigidbody on its own object or an ancestor (looked up
// again when a body is enabled or disabled, or the collider's object gets another parent); without
// one it is static. Static colliders and
// kinematic bodies follow their transforms, so moving them by code is obeyed at the next step.
//
// Contacts become hooks on the components of both objects (and of the body's object, when the
// collider sits on a child of its body):
//   - a pair where either collider is a trigger: onTriggerEnter, then onTriggerStay every further
//     step, then onTriggerExit; at least one side needs a body (dynamic or kinematic);
//   - two solid colliders of which at least one is on a dynamic body: onCollisionEnter/Exit.
// The argument is the other collider. Disabling a collider, or deactivating or destroying its object,
// ends its contacts at once: the exit hooks run then, while both colliders still exist. Hooks go only
// to components that are started, active and enabled.
//
// Every field may be changed at run time through its setter; the change takes effect at the next
// physics step (or raycast). A body's solid colliders collide as the layer of the body's object.
// The physics hears of every change (a setter, the transform, the object's layer) as it is made, so
// a collider that stands still costs nothing from step to step.
class Collider : public Component, private ObjectWatcher {
public:
    // Local offset of the shape.
    const glm::vec3& center() const { return center_; }
    void setCenter(const glm::vec3& c);
    // A trigger senses overlaps and blocks nothing.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // The shape as the physics engine should build it.
    virtual ColliderShape shape() const = 0;

    ~Collider() override;

protected:
    void onEnable() final;
    void onDisable() final;
    // Called by the setters of the derived shapes: the physics rebuilds this collider at the next step.
    void shapeChanged();

private:
    friend class PhysicsWorld;
    void objectChanged(GameObject& object) override;

    glm::vec3 center_{0};
    bool isTrigger_ = false;
    PhysicsWorld* physics_ = nullptr;        // set while registered
    detail::ColliderRec* rec_ = nullptr;
};

} // namespace eng
