#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/scene/World.hpp"

namespace eng {

class Collider;
class Rigidbody;

struct RaycastHit {
    glm::vec3 point{0};
    glm::vec3 normal{0};      // of the surface hit, unit length
    float distance = 0;       // from the ray's origin
    Collider* collider = nullptr;
};

// The physics of one world, on Bullet: reach it with world.service<eng::PhysicsWorld>().
//
// Each fixed step, after the components' onPhysicsStep hooks: colliders and bodies catch up with
// changes made by code (fields, enabled flags, transforms of static and kinematic ones), the
// simulation advances 0.02 s, dynamic bodies write their transforms, and contacts turn into trigger
// and collision hooks (see Collider).
//
// Layers are the world's layers (World::layerNames). Two colliders touch only if the collision
// matrix lets their layers collide; by default every layer collides with every layer, and
// project.json may say otherwise ("collisionMatrix").
class PhysicsWorld : public WorldService {
public:
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    glm::vec3 gravity() const;
    void setGravity(const glm::vec3& g);   // default (0, -9.81, 0)

    // The nearest collider along the ray from `origin` in `direction` (need not be unit length)
    // within `maxDistance` whose object's layer is in `layerMask` (bit n for layer n; a LayerMask
    // from level data gives its `bits`). Triggers count
    // unless `hitTriggers` is false. Shapes that contain the origin are not hit. An unlimited
    // distance is cut at 100 km.
    std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance = kInfinity, std::uint32_t layerMask = kAllLayers,
                                      bool hitTriggers = true);

    // The collision matrix, by layer number.
    bool layersCollide(int layerA, int layerB) const;
    void setLayersCollide(int layerA, int layerB, bool collide);
    // The mask of the named layers; unknown names are left out.
    std::uint32_t layerMask(std::initializer_list<std::string_view> layerNames) const;

    std::size_t colliderCount() const;
    std::size_t bodyCount() const;

    void physicsStep(float step) override;

    struct Impl;

private:
    friend class Collider;
    friend class Rigidbody;
    void add(Collider& c);
    void remove(Collider& c, bool withHooks);
    void colliderChanged(Collider& c);
    void add(Rigidbody& b);
    void remove(Rigidbody& b);

    World& world_;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
