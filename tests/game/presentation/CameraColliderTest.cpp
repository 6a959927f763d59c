#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/presentation/CameraCollider.hpp"
#include "tests/game/player/PlayerControllerWorld.hpp"

namespace {

// A volume (a kinematic trigger) at the origin, a wall with two colliders of its own far away, and a
// lamp whose collider sits on a child without a renderer.
const char* kObjects = R"([
    {"name": "Volume", "components": [
        {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 4, 4]}},
        {"type": "CameraCollider"}]},
    {"name": "Wall", "transform": {"position": [50, 0, 0]}, "components": [
        {"type": "MeshRenderer"},
        {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}},
        {"type": "BoxCollider", "fields": {"center": [0, 0.5, 0], "size": [1, 1, 1]}}]},
    {"name": "Lamp", "transform": {"position": [-50, 0, 0]}, "components": [{"type": "MeshRenderer"}],
     "children": [{"name": "Pole", "components": [{"type": "BoxCollider"}]}]}
])";

TEST(CameraCollider, HidesWhatEntersAndShowsItOnTheFirstExit) {
    boss_test::BossWorld w(nlohmann::json::parse(kObjects), false);
    auto& volume = *w.world().findObject("Volume")->getComponent<CameraCollider>();
    eng::GameObject& wall = *w.world().findObject("Wall");
    auto* wallRenderer = wall.getComponent<eng::MeshRenderer>();

    wall.transform().setPosition({0.5f, 0, 0});
    w.steps();
    ASSERT_EQ(volume.Object.size(), 2u) << "one entry per collider";
    EXPECT_EQ(volume.Object[0].get(), wallRenderer);
    EXPECT_EQ(volume.Object[1].get(), wallRenderer);
    EXPECT_FALSE(wallRenderer->enabled());

    wall.getComponents<eng::BoxCollider>()[1]->setEnabled(false);
    w.steps();
    EXPECT_TRUE(wallRenderer->enabled()) << "shown again although its other collider is still inside";
    EXPECT_EQ(volume.Object.size(), 1u);

    eng::GameObject& lamp = *w.world().findObject("Lamp");
    lamp.transform().setPosition({0, 0, 0.5f});
    w.steps();
    EXPECT_TRUE(lamp.getComponent<eng::MeshRenderer>()->enabled()) << "the collider's own object has no renderer";
    EXPECT_EQ(volume.Object.size(), 1u);

    wall.transform().setPosition({50, 0, 0});
    w.steps();
    EXPECT_TRUE(wallRenderer->enabled());
    EXPECT_TRUE(volume.Object.empty());
}

} // namespace
