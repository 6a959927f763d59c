#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>

#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "game/presentation/EolController.hpp"
#include "game/presentation/ObjectAnimation.hpp"
#include "game/presentation/PropMovementScript.hpp"
#include "game/presentation/RenderingManager.hpp"
#include "game/state/GameManager.hpp"
#include "tests/GlmExpect.hpp"

namespace {

// A world of the given scene objects, with the boss's tag. Frames are `dt` long.
struct SceneryWorld {
    std::unique_ptr<eng::World> world;

    explicit SceneryWorld(const nlohmann::json& objects, std::uint64_t seed = 1) {
        const auto content = eng::Content::fromFiles({
            {"project.json", R"({"tags": ["Untagged", "Player"]})"},
            {"scenes/Scenery.json", nlohmann::json{{"objects", objects}}.dump()},
        });
        world = std::make_unique<eng::World>(eng::WorldConfig{seed, content});
        world->loadSceneNow("Scenery");
    }
    eng::GameObject& at(const std::string& name) const { return *world->findObject(name); }
    template <class T> T& get(const std::string& name) const { return *at(name).getComponent<T>(); }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) world->frame(dt);
    }
};

nlohmann::json component(const std::string& type, const nlohmann::json& fields = nlohmann::json::object()) {
    return {{"type", type}, {"fields", fields}};
}

nlohmann::json object(const std::string& name, const std::vector<nlohmann::json>& components = {}, glm::vec3 at = glm::vec3(0)) {
    return {{"name", name}, {"transform", {{"position", {at.x, at.y, at.z}}}}, {"components", components}};
}

// The swing is a triangle wave over game time since the level loaded: with speed 1 and length 2 it
// runs -2, 0, +2, 0, -2 over one period of 2 s, on the flagged axis only; speed 0 keeps it at -2.
TEST(ObjectAnimation, TheSwingRunsOneFullPeriodOnItsAxis) {
    SceneryWorld w(nlohmann::json::array({
        object("Swing", {component("ObjectAnimation", {{"isMoving", true}, {"movingSpeed", 1}, {"isMovingX", true}, {"movingLengthX", 2}, {"movingLengthY", 5}})}, {0, 7, 3}),
        object("Still", {component("ObjectAnimation", {{"isMoving", true}, {"isMovingX", true}, {"movingLengthX", 2}})}),
    }));
    const float expected[] = {0, 2, 0, -2, 0, 2, 0, -2};   // at T = 0.5, 1, 1.5, ... 4
    for (float x : expected) {
        w.frames(1, 0.5f);
        SCOPED_TRACE(w.world->time().sceneTime);
        expectNear(w.at("Swing").transform().localPosition(), {x, 7, 3}, 1e-4f);
        EXPECT_NEAR(w.at("Still").transform().localPosition().x, -2, 1e-5);
    }
}

// With a random start the lengths are negated on a draw of 1: the swing then starts at +2. Both
// sides come up over a few seeds.
TEST(ObjectAnimation, ARandomStartMayBeginOnTheOtherSide) {
    bool sawEach[2] = {false, false};
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        SceneryWorld w(nlohmann::json::array({object("Swing", {component("ObjectAnimation",
            {{"isMoving", true}, {"isRandomMovement", true}, {"movingSpeed", 1}, {"isMovingX", true}, {"movingLengthX", 2}})})}), seed);
        w.frames(1, 0.0f);
        const float length = w.get<ObjectAnimation>("Swing").movingLengthX;
        ASSERT_EQ(std::abs(length), 2.0f);
        EXPECT_NEAR(w.at("Swing").transform().localPosition().x, -length, 1e-5);
        sawEach[length > 0] = true;
    }
    EXPECT_TRUE(sawEach[0] && sawEach[1]);
}

// The spin turns the target about its local axis by speed × frame time; a full turn brings it back.
// moveObstacle spins about the local up axis at 5 degrees a second by default.
TEST(ObjectAnimation, SpinsMakeFullTurnsAboutTheirAxes) {
    SceneryWorld w(nlohmann::json::array({
        object("Wheel", {component("ObjectAnimation", {{"isRotating", true}, {"roatatingSpeed", 90}, {"rotatingDirection", {1, 0, 0}}})}),
        object("Sail", {component("moveObstacle", {{"speed", 45}})}),
        object("Slow", {component("moveObstacle")}),
    }));
    w.frames(2, 0.5f);
    expectNear(w.at("Wheel").transform().up(), {0, 0, 1}, 1e-4f);   // a quarter turn about x
    expectNear(w.at("Sail").transform().forward(), {std::sin(glm::radians(45.0f)), 0, std::cos(glm::radians(45.0f))}, 1e-4f);
    expectNear(w.at("Slow").transform().forward(), {std::sin(glm::radians(5.0f)), 0, std::cos(glm::radians(5.0f))}, 1e-4f);
    w.frames(14, 0.5f);   // 8 s in all: the wheel has turned twice, the sail once
    expectNear(w.at("Wheel").transform().up(), {0, 1, 0}, 1e-3f);
    expectNear(w.at("Sail").transform().forward(), {0, 0, 1}, 1e-3f);
}

// The tuning aid logs the world distance to the van, " local ", and the distance of the local
// positions (here the van sits under a parent moved by 3 along x).
TEST(DistanecCalculator, LogsTheDistanceToTheVanEachFrame) {
    nlohmann::json parent = object("Road", {}, {3, 0, 0});
    parent["children"] = nlohmann::json::array({object("Van", {component("VanController")}, {0, 0, 4})});
    SceneryWorld w(nlohmann::json::array({parent, object("Post", {component("DistanecCalculator")})}));
    w.world->log().clear();
    w.frames(2, 1.0f / 60);
    ASSERT_FALSE(w.world->log().lines().empty());
    EXPECT_EQ(w.world->log().lines().back(), "5 local 4");
}

// A prop moves toward its target at its speed and, in the frame it comes within the threshold on
// every axis (0 is raised to 0.15), is back at its start: one loop of 3 s, then the next.
TEST(PropMovementScript, TheMoveLoopsBackToTheStart) {
    SceneryWorld w(nlohmann::json::array({object("Cart", {component("PropMovementScript", {{"isMoving", true}, {"targetPosition", {4, 1, 0}}, {"speed", 1}})}, {1, 1, 0})}));
    w.frames(1, 0.0f);
    EXPECT_FLOAT_EQ(w.get<PropMovementScript>("Cart").TrahsHold, 0.15f);
    const float loop[] = {1.5f, 2, 2.5f, 3, 3.5f, 1, 1.5f};   // 3.9 would be within 0.15 only at 4
    for (float x : loop) {
        w.frames(1, 0.5f);
        EXPECT_NEAR(w.at("Cart").transform().position().x, x, 1e-5);
    }
}

// The turn moves the Euler triple's length by 1 a frame toward the target's (same direction here)
// and snaps back to the start angles in the frame it gets there.
TEST(PropMovementScript, TheTurnLoopsBackToTheStartAngles) {
    nlohmann::json cart = object("Cart", {component("PropMovementScript",
        {{"isRotating", true}, {"targetRotation", {0, 50, 0}}, {"speedRotation", 1}, {"TrahsHold", 0.5}})});
    cart["transform"]["rotation"] = {0, 10, 0};
    SceneryWorld w(nlohmann::json::array({cart}));
    w.frames(39, 1.0f / 60);
    EXPECT_NEAR(w.at("Cart").transform().localEulerAngles().y, 49, 1e-3);
    w.frames(1, 1.0f / 60);
    EXPECT_NEAR(w.at("Cart").transform().localEulerAngles().y, 10, 1e-3);
    w.frames(1, 1.0f / 60);
    EXPECT_NEAR(w.at("Cart").transform().localEulerAngles().y, 11, 1e-3) << "and round again";
}

TEST(PropMovementScript, RotateTowardsTurnsByAtMostTheAngleAndLandsWhenWithinReach) {
    const float quarter = glm::half_pi<float>();
    expectNear(PropMovementScript::rotateTowards({2, 0, 0}, {0, 2, 0}, quarter / 2, 1), {std::sqrt(2.0f), std::sqrt(2.0f), 0}, 1e-5f);
    expectNear(PropMovementScript::rotateTowards({1, 0, 0}, {0, 3, 0}, quarter, 1), {0, 2, 0}, 1e-5f);
    expectNear(PropMovementScript::rotateTowards({1, 0, 0}, {0, 1.5f, 0}, 4, 1), {0, 1.5f, 0}, 1e-6f);
    expectNear(PropMovementScript::rotateTowards({0, 0, 0}, {0, 0, 3}, 1, 1), {0, 0, 1}, 1e-6f);
}

// Objects stay on up to the distance, judged from where they stood at creation, and go off past it.
TEST(RenderingManager, ObjectsGoOffPastTheDistanceFromWhereTheyStoodAtCreation) {
    nlohmann::json objects = nlohmann::json::array({
        object("Van", {component("VanController")}),
        object("Near", {}, {0, 0, 10}),
        object("Just Past", {}, {0, 0, 10.01f}),
        object("Far", {}, {30, 0, 0}),
        object("Culling", {component("RenderingManager", {{"distanceToRender", 10},
            {"objects", {{{"ref", "Near"}}, {{"ref", "Just Past"}}, {{"ref", "Far"}}}}})}),
    });
    SceneryWorld w(objects);
    w.frames(1, 1.0f / 60);
    RenderingManager& culling = w.get<RenderingManager>("Culling");
    eng::GameObject &near = w.at("Near"), &justPast = w.at("Just Past"), &far = w.at("Far");   // found while on
    culling.checkDitance();
    EXPECT_TRUE(near.activeSelf());
    EXPECT_FALSE(justPast.activeSelf());
    EXPECT_FALSE(far.activeSelf());
    EXPECT_EQ(culling.switchedOff(), 2);

    // The far object drives up to the van: still off, by where it stood. The van drives to it: on.
    far.transform().setPosition({0, 0, 1});
    culling.checkDitance();
    EXPECT_FALSE(far.activeSelf());
    w.at("Van").transform().setPosition({25, 0, 0});
    culling.checkDitance();
    EXPECT_TRUE(far.activeSelf());
    EXPECT_FALSE(near.activeSelf());
}

// Level data binds the check to a repeating event: on the first frame and every n frames after.
TEST(RenderingManager, ARepeatingEventRunsTheCheck) {
    nlohmann::json objects = nlohmann::json::array({
        object("Van", {component("VanController")}),
        object("Tree", {}, {0, 0, 50}),
        object("Culling", {component("RenderingManager", {{"distanceToRender", 20}, {"objects", {{{"ref", "Tree"}}}}}),
                           component("RepeatingEvent", {{"everyFrames", 3}, {"onRepeat", {{{"ref", "Culling"}, {"call", "checkDitance"}}}}})}),
    });
    SceneryWorld w(objects);
    eng::GameObject& tree = w.at("Tree");
    w.frames(1, 1.0f / 60);
    EXPECT_FALSE(tree.activeSelf());
    w.at("Van").transform().setPosition({0, 0, 45});
    w.frames(2, 1.0f / 60);
    EXPECT_FALSE(tree.activeSelf()) << "not yet the third frame";
    w.frames(1, 1.0f / 60);
    EXPECT_TRUE(tree.activeSelf());
}

// The boss walking into the end-of-level trigger sets the confetti off once; another collider, or a
// second walk in, changes nothing.
TEST(EolController, TheBossSetsTheConfettiOffOnce) {
    auto body = [](const std::string& name, const char* tag, float z) {
        nlohmann::json o = object(name, {component("Rigidbody", {{"isKinematic", true}, {"useGravity", false}}),
                                         component("SphereCollider", {{"radius", 0.4}})}, {0, 0, z});
        o["tag"] = tag;
        return o;
    };
    nlohmann::json objects = nlohmann::json::array({
        object("End", {component("BoxCollider", {{"isTrigger", true}, {"size", {3, 3, 3}}}),
                       component("EolController", {{"confettiHolder", {{"ref", "End/Confetti"}}}})}),
        body("Boss", "Player", 10), body("Rival", "Untagged", 0),
    });
    nlohmann::json confettiObject = object("Confetti", {component("ParticleEffect", {{"kind", "Confetti"}})});
    confettiObject["active"] = false;
    objects[0]["children"] = nlohmann::json::array({confettiObject});
    SceneryWorld w(objects);
    w.frames(5, 0.02f);
    EXPECT_FALSE(w.get<EolController>("End").isTriggered) << "a rival inside does nothing";

    auto walk = [&](float z) {
        w.at("Boss").transform().setPosition({0, 0, z});
        w.frames(3, 0.02f);
    };
    walk(0);
    EXPECT_TRUE(w.get<EolController>("End").isTriggered);
    eng::GameObject* confetti = w.at("End").find("Confetti");
    ASSERT_NE(confetti, nullptr);
    EXPECT_TRUE(confetti->activeSelf());
    confetti->setActive(false);
    walk(10);
    walk(0);
    EXPECT_FALSE(confetti->activeSelf()) << "a second walk in changes nothing";
    EXPECT_EQ(w.world->service<eng::Timeline>().count("confetti"), 1u);
}

// The win sets the confetti off where it stands, though nobody walks into the trigger after it; the
// boss walking in later adds nothing.
TEST(EolController, TheWinSetsTheConfettiOffOnce) {
    nlohmann::json boss = object("Boss", {component("Rigidbody", {{"isKinematic", true}, {"useGravity", false}}),
                                          component("SphereCollider", {{"radius", 0.4}})}, {0, 0, 10});
    boss["tag"] = "Player";
    nlohmann::json end = object("End", {component("BoxCollider", {{"isTrigger", true}, {"size", {3, 3, 3}}}),
                                        component("EolController", {{"confettiHolder", {{"ref", "End/Confetti"}}}})});
    nlohmann::json confetti = object("Confetti", {component("ParticleEffect", {{"kind", "Confetti"}})});
    confetti["active"] = false;
    end["children"] = nlohmann::json::array({confetti});
    SceneryWorld w(nlohmann::json::array({object("Game", {component("GameManager")}), end, boss}));
    w.frames(5, 0.02f);
    EXPECT_FALSE(w.at("End").find("Confetti")->activeSelf()) << "not before the win";

    GameManager::instance->HasWon(true);
    w.frames(1, 0.02f);
    EXPECT_TRUE(w.at("End").find("Confetti")->activeSelf());
    w.at("Boss").transform().setPosition({0, 0, 0});
    w.frames(5, 0.02f);
    const auto& timeline = w.world->service<eng::Timeline>();
    ASSERT_EQ(timeline.count("confetti"), 1u);
    EXPECT_EQ(timeline.toJson().back()["cause"], "won");
}

} // namespace
