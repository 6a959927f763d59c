#include <gtest/gtest.h>

#include "engine/animation/Animator.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/render/Figure.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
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

// Every kind of renderer on a collider's object is hidden as a ghost: switched off, still drawn
// see-through, and switched on (no longer a ghost) when it leaves.
TEST(CameraCollider, GhostsEveryKindOfRenderer) {
    for (const char* kind : {"MeshRenderer", "Figure", "LineRenderer", "ParticleEffect"}) {
        SCOPED_TRACE(kind);
        const auto objects = nlohmann::json::parse(R"([
            {"name": "Volume", "components": [
                {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
                {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 4, 4]}},
                {"type": "CameraCollider"}]},
            {"name": "Thing", "transform": {"position": [50, 0, 0]}, "components": [
                {"type": "Animator"}, {"type": ")" + std::string(kind) + R"("}, {"type": "BoxCollider"}]}
        ])");
        boss_test::BossWorld w(objects, false);
        auto& volume = *w.world().findObject("Volume")->getComponent<CameraCollider>();
        eng::GameObject& thing = *w.world().findObject("Thing");
        auto* renderer = thing.getComponent<eng::Renderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_FALSE(renderer->isGhost());
        EXPECT_EQ(renderer->drawOpacity(), 1);

        thing.transform().setPosition({0.5f, 0, 0});
        w.steps();
        ASSERT_EQ(volume.Object.size(), 1u);
        EXPECT_EQ(volume.Object[0].get(), renderer);
        EXPECT_FALSE(renderer->enabled()) << "the rule that reads the switch sees it off";
        EXPECT_TRUE(renderer->isGhost());
        EXPECT_EQ(renderer->drawOpacity(), eng::Renderer::kGhostOpacity);

        thing.transform().setPosition({50, 0, 0});
        w.steps();
        EXPECT_TRUE(volume.Object.empty());
        EXPECT_TRUE(renderer->enabled());
        EXPECT_FALSE(renderer->isGhost());
        EXPECT_EQ(renderer->drawOpacity(), 1);
    }
}

// Hiding is no reset: a body lying behind a ghosted wall stays down, a burst of cash seen through
// one is not played again when the wall clears, and a renderer switched on by anyone else stops
// being a ghost (a later switch-off hides it wholly).
TEST(CameraCollider, AGhostKeepsItsStateAndEndsWhenSwitchedOn) {
    const auto objects = nlohmann::json::parse(R"([
        {"name": "Body", "components": [{"type": "Animator"}, {"type": "Figure"}]},
        {"name": "Cash", "components": [{"type": "ParticleEffect", "fields": {"kind": "CashBurst"}}]}
    ])");
    boss_test::BossWorld w(objects, false);
    auto& body = *w.world().findObject("Body")->getComponent<eng::Figure>();
    w.world().findObject("Body")->getComponent<eng::Animator>()->setTrigger("death");
    w.steps();
    ASSERT_TRUE(body.isDead());
    body.hideAsGhost();
    body.show();
    EXPECT_TRUE(body.isDead());

    auto& cash = *w.world().findObject("Cash")->getComponent<eng::ParticleEffect>();
    ASSERT_EQ(cash.playCount(), 1u);
    cash.hideAsGhost();
    cash.show();
    EXPECT_EQ(cash.playCount(), 1u);

    cash.hideAsGhost();
    cash.setEnabled(true);
    cash.setEnabled(false);
    EXPECT_FALSE(cash.isGhost());
    EXPECT_EQ(cash.drawOpacity(), 0);
}

} // namespace
