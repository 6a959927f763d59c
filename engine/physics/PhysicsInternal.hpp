#pragma once
// Bullet-side records of colliders and bodies. Only the physics sources include this file.
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"

namespace eng::detail {

struct BodyRec;

inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

// Bullet's user index tells what a collision object stands for.
enum ObjectKind { kStandaloneCollider = 1, kBodyObject = 2 };

struct ColliderRec {
    Collider* collider = nullptr;
    const Transform* transform = nullptr;   // the collider's, kept at hand for the check every step
    std::uint64_t serial = 0;          // registration order: a stable order for pairs
    BodyRec* body = nullptr;           // the body it moves with, or null when static
    const GameObject* parent = nullptr; // its object's parent when the body was looked up
    bool inCompound = false;           // a solid part of its body's compound shape
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;   // its own object: static, or a trigger
    // What the Bullet side was built from.
    bool built = false;
    ColliderShape builtShape;
    glm::vec3 builtScale{1};
    bool builtTrigger = false;
    int builtLayer = 0;
    glm::vec3 placedPos{0};            // the transform last given to `object`
    glm::quat placedRot{1, 0, 0, 0};
    std::uint64_t seenChange = ~0ull;  // its transform's change count at the last sync
    bool pending = false;              // on the list of colliders to catch up at the next sync
};

struct BodyRec {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRec*> parts;   // compound children by index
    bool inWorld = false;
    bool dirty = true;                 // rebuild before the next step
    // What the Bullet side was built from.
    bool kinematic = false;
    int layer = 0;
    float mass = 1, drag = -1, angularDrag = -1;
    bool gravity = true;
    unsigned constraints = 0;
    glm::vec3 writtenPos{0};           // the transform as the physics last wrote or read it
    glm::quat writtenRot{1, 0, 0, 0};
    std::uint64_t seenChange = ~0ull;  // its transform's change count when last written or read
};

unsigned constraintBits(const Rigidbody& rb);
glm::vec3 linearFactor(unsigned bits);

} // namespace eng::detail
