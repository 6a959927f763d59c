/*
 * Passes collider changes on to the physics world without touching Bullet here. A setter stores
 * its value and calls shapeChanged(), which reports the collider if it is registered; the current
 * values can then be had from shape(). Enabling registers the collider, disabling takes it out,
 * and physics_ tells the two states apart.
 */
#include "engine/physics/Collider.hpp"

#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/PhysicsInternal.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/scene/Codec.hpp"

namespace eng {

// Without hooks: the derived part is already destroyed, so shape() must not be called and no
// component may be handed this collider.
Collider::~Collider() {
    if (physics_) physics_->remove(*this, false);
}

Rigidbody* Collider::attachedRigidbody() const { return rec_ && rec_->body ? rec_->body->rb : nullptr; }

void Collider::setCenter(const glm::vec3& c) {
    center_ = c;
    shapeChanged();
}

void Collider::setTrigger(bool on) {
    isTrigger_ = on;
    shapeChanged();
}

// While the collider is unregistered there is nobody to tell: the value waits in its field, and
// shape() gives it out later.
void Collider::shapeChanged() {
    if (physics_) physics_->colliderChanged(*this);
}

void Collider::objectChanged(GameObject&) { shapeChanged(); }

void Collider::onEnable() { world().service<PhysicsWorld>().add(*this); }

// The object is still whole here, so its contacts can end with their exit hooks, unlike in the
// destructor.
void Collider::onDisable() {
    if (physics_) physics_->remove(*this, true);
}

void BoxCollider::setSize(const glm::vec3& s) {
    size_ = s;
    shapeChanged();
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center();
    s.size = size_;
    return s;
}

void SphereCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center();
    s.radius = radius_;
    return s;
}

void CapsuleCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

// Stored as given, without a look at the radius, so that setting height and radius in either order
// gives the same shape.
void CapsuleCollider::setHeight(float h) {
    height_ = h;
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    direction_ = axis;
    shapeChanged();
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center();
    s.radius = radius_;
    s.height = height_;
    s.direction = direction_;
    return s;
}

} // namespace eng

// Properties rather than fields, so that values written through this table also run
// shapeChanged().
GETAWAY_COMPONENT_NAMED(eng::BoxCollider, "BoxCollider", property("center", &eng::BoxCollider::setCenter),
                        property("isTrigger", &eng::BoxCollider::setTrigger), property("size", &eng::BoxCollider::setSize, range(0.01, 10000)));
GETAWAY_COMPONENT_NAMED(eng::SphereCollider, "SphereCollider", property("center", &eng::SphereCollider::setCenter),
                        property("isTrigger", &eng::SphereCollider::setTrigger),
                        property("radius", &eng::SphereCollider::setRadius, range(0.01, 10000)));
GETAWAY_COMPONENT_NAMED(eng::CapsuleCollider, "CapsuleCollider", property("center", &eng::CapsuleCollider::setCenter),
                        property("isTrigger", &eng::CapsuleCollider::setTrigger),
                        property("radius", &eng::CapsuleCollider::setRadius, range(0.01, 10000)),
                        property("height", &eng::CapsuleCollider::setHeight, range(0, 10000)),
                        property("direction", &eng::CapsuleCollider::setDirection, range(0, 2)));
