/*
 * Gives code one view of a body whether or not Bullet is simulating it. Velocities are read from
 * the Bullet body while it is in the world and from the members otherwise; the setters write the
 * member first, then Bullet if the body is dynamic. Forces only add up in force_ and impulse_ for
 * the next step.
 */
#include "engine/physics/Rigidbody.hpp"

#include "engine/physics/PhysicsInternal.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/scene/Codec.hpp"

namespace eng {

using detail::toBt;
using detail::toGlm;

Rigidbody::~Rigidbody() {
    if (physics_) physics_->remove(*this);
}

void Rigidbody::onEnable() { world().service<PhysicsWorld>().add(*this); }

void Rigidbody::onDisable() {
    if (physics_) physics_->remove(*this);
}

// Null without a record and also while the record's body is out of the world, so callers need one
// test for both.
static btRigidBody* simulated(const detail::BodyRec* r) { return r && r->inWorld ? r->body.get() : nullptr; }

glm::vec3 Rigidbody::velocity() const {
    if (btRigidBody* b = simulated(rec_)) return toGlm(b->getLinearVelocity());
    return velocity_;
}

void Rigidbody::setVelocity(const glm::vec3& v) {
    velocity_ = v * detail::linearFactor(detail::constraintBits(*this));
    if (btRigidBody* b = simulated(rec_); b && !rec_->kinematic) {
        b->setLinearVelocity(toBt(velocity_));
        // Bullet does not move a sleeping body, and setting a velocity does not wake it.
        b->activate(true);
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = simulated(rec_)) return toGlm(b->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
    angularVelocity_ = w;
    if (btRigidBody* b = simulated(rec_); b && !rec_->kinematic) {
        // Bullet stores the spin it is given, so the angular factor has to be applied here.
        b->setAngularVelocity(toBt(w) * b->getAngularFactor());
        b->activate(true);
    }
}

void Rigidbody::addForce(const glm::vec3& f, ForceMode mode) {
    // The sums are in newtons and newton-seconds, so the modes that ignore the mass multiply by
    // it: a VelocityChange of 3 on mass 2 adds 6, which divided by the mass is 3 again. The floor
    // keeps a mass of zero from wiping out f.
    const float m = std::max(mass, 1e-6f);
    switch (mode) {
    case ForceMode::Force: force_ += f; break;
    case ForceMode::Acceleration: force_ += f * m; break;
    case ForceMode::Impulse: impulse_ += f; break;
    case ForceMode::VelocityChange: impulse_ += f * m; break;
    }
}

void Rigidbody::addRelativeForce(const glm::vec3& f, ForceMode mode) { addForce(transform().rotation() * f, mode); }

// False for a kinematic body and for one outside the simulation.
bool Rigidbody::isSleeping() const {
    btRigidBody* b = simulated(rec_);
    return b && !rec_->kinematic && !b->isActive();
}

void Rigidbody::wakeUp() {
    if (btRigidBody* b = simulated(rec_)) b->activate(true);
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::Rigidbody, "Rigidbody", field("mass", &eng::Rigidbody::mass, range(0.01, 1e6)),
                        field("drag", &eng::Rigidbody::drag, range(0, 1000)), field("angularDrag", &eng::Rigidbody::angularDrag, range(0, 1000)),
                        field("sidewaysDrag", &eng::Rigidbody::sidewaysDrag, range(0, 1000)),
                        field("useGravity", &eng::Rigidbody::useGravity),
                        field("isKinematic", &eng::Rigidbody::isKinematic),
                        field("freezePositionX", &eng::Rigidbody::freezePositionX),
                        field("freezePositionY", &eng::Rigidbody::freezePositionY),
                        field("freezePositionZ", &eng::Rigidbody::freezePositionZ),
                        field("freezeRotationX", &eng::Rigidbody::freezeRotationX),
                        field("freezeRotationY", &eng::Rigidbody::freezeRotationY),
                        field("freezeRotationZ", &eng::Rigidbody::freezeRotationZ));
