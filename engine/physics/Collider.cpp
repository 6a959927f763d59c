#include "engine/physics/Collider.hpp"

#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/PhysicsInternal.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/scene/Codec.hpp"

namespace eng {

Collider::~Collider() {
    if (physics_) physics_->remove(*this, false);
}

Rigidbody* Collider::attachedRigidbody() const { return rec_ && rec_->body ? rec_->body->rb : nullptr; }

void Collider::onEnable() { world().service<PhysicsWorld>().add(*this); }

void Collider::onDisable() {
    if (physics_) physics_->remove(*this, true);
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::BoxCollider, "BoxCollider", field("center", &eng::BoxCollider::center),
                        field("isTrigger", &eng::BoxCollider::isTrigger), field("size", &eng::BoxCollider::size));
GETAWAY_COMPONENT_NAMED(eng::SphereCollider, "SphereCollider", field("center", &eng::SphereCollider::center),
                        field("isTrigger", &eng::SphereCollider::isTrigger),
                        field("radius", &eng::SphereCollider::radius));
GETAWAY_COMPONENT_NAMED(eng::CapsuleCollider, "CapsuleCollider", field("center", &eng::CapsuleCollider::center),
                        field("isTrigger", &eng::CapsuleCollider::isTrigger),
                        field("radius", &eng::CapsuleCollider::radius), field("height", &eng::CapsuleCollider::height),
                        field("direction", &eng::CapsuleCollider::direction));
