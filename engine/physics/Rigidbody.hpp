#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"

namespace eng {

class PhysicsWorld;
namespace detail {
struct BodyRec;
}

// A rigid body, moved by the physics engine every fixed step of 0.02 s. Its colliders are the
// enabled colliders on its own object and on descendants that have no body of their own.
//
// A dynamic body writes its transform after every step; a kinematic one (`isKinematic`) follows its
// transform, pushes dynamic bodies out of its way and is never pushed itself. Setting the transform
// of a dynamic body by code teleports it at the next step and keeps its velocity.
//
// The fields may change at run time and take effect at the next step. The centre of mass is the
// object's origin. Constraints freeze motion along or about world axes.
class Rigidbody : public Component {
public:
    enum class ForceMode {
        Force,            // newtons, spread over the next step (velocity += f / mass × step)
        Acceleration,     // like Force, ignoring the mass
        Impulse,          // at once: velocity += f / mass
        VelocityChange,   // at once: velocity += f
    };

    float mass = 1;            // kilograms, more than zero
    float drag = 0;            // every step the velocity is divided by (1 + drag × step)
    float angularDrag = 0.05f; // the same for the spin
    // Grip, as a wheeled body's tyres give it: every step the velocity along the body's own x axis
    // is divided by (1 + sidewaysDrag × step) on top of `drag`, so that it goes where it faces.
    float sidewaysDrag = 0;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

    // World-space velocity in units per second; the spin in radians per second.
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& w);

    // Adds a force in world space, or in the body's own frame (its transform's rotation at the call).
    // Forces last for the next step only; call every step for a continuous force.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);

    // A body at rest for a while sleeps until something touches or moves it.
    bool isSleeping() const;
    void wakeUp();

    ~Rigidbody() override;

protected:
    void onEnable() final;
    void onDisable() final;

private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;
    detail::BodyRec* rec_ = nullptr;
    glm::vec3 velocity_{0}, angularVelocity_{0};   // kept while the body is not in the simulation
    glm::vec3 force_{0};                           // for the next step, world space, newtons
    glm::vec3 impulse_{0};                         // for the next step, world space, newton-seconds
};

} // namespace eng
