#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/CapsuleCollider.hpp"
#include "game/player/VanController.hpp"
#include "tests/GlmExpect.hpp"
#include "tests/game/player/PlayerControllerWorld.hpp"

using boss_test::BossWorld;
using boss_test::bossObject;
using boss_test::rigObject;

namespace {

// One movement step from rest: the speed is chosen by |x| + |y| (walk below 1, run from 1), stick x
// drives world x and stick y world z, the vertical velocity stays what it was, and the holder turns
// rotationSpeed × step (10 × 0.02) of the way from +z toward the unnormalised velocity.
TEST(BossMovement, OneStepSetsSpeedAnimationAndTurnFromTheStick) {
    struct Case {
        glm::vec2 stick;
        bool inMansion;
        float speed;
        const char* plays;
        const char* untouched;
    };
    const Case cases[] = {
        {{0.6f, 0.3f}, true, 3, "walk", "run"},     // m = 0.9: walking, although the length is 0.67
        {{0.7f, 0.7f}, true, 5, "walk", "run"},     // length 0.99 but m = 1.4: running speed
        {{1, 0}, false, 5, "run", "walk"},          // m = 1 runs
        {{-0.3f, -0.2f}, false, 3, "run", "walk"},  // outside the mansion the animation is "run"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stick.x << ", " << c.stick.y);
        BossWorld w;
        w.boss().inMansion = c.inMansion;
        w.body().setVelocity({0, 2, 0});
        w.stick(c.stick.x, c.stick.y);
        w.steps();

        const glm::vec3 d{c.stick.x * c.speed, 0, c.stick.y * c.speed};
        expectNear(w.body().velocity(), {d.x, 2, d.z});
        EXPECT_TRUE(w.animator().getBool(c.plays));
        EXPECT_FALSE(w.animator().getBool(c.untouched));
        const glm::vec3 f{0, 0, 1};
        expectNear(w.holder().forward(), glm::normalize(f + (d - f) * 0.2f));
        EXPECT_FALSE(w.boss().isEngaging);
    }
}

TEST(BossMovement, WithoutInputTheBossStopsAndKeepsHisHeading) {
    BossWorld w;
    w.stick(1, 0);
    w.steps(30);
    const glm::vec3 heading = w.holder().forward();
    EXPECT_GT(heading.x, 0.99f);

    w.stick(0, 0);
    w.body().setVelocity({4, -1.5f, 4});
    w.steps();
    expectNear(w.body().velocity(), {0, -1.5f, 0});
    expectNear(w.holder().forward(), heading);
    EXPECT_FALSE(w.animator().getBool("run"));
}

// Lifting the finger stops the walk in the same step; a finger held still at the centre keeps it until
// more than 0.1 s of still steps have gathered, counted over the whole level and never reset.
TEST(BossMovement, AStillFingerKeepsTheWalkForATenthOfASecondOfTheLevel) {
    BossWorld w;
    w.stick(0.5f, 0);
    w.steps();
    w.boss().isTouched = false;
    w.stick(0, 0);
    w.steps();
    EXPECT_FALSE(w.animator().getBool("walk")) << "finger lifted";

    BossWorld held;
    held.boss().isTouched = true;
    held.stick(0.5f, 0);
    held.steps();
    held.stick(0, 0);
    held.steps(4);
    EXPECT_TRUE(held.animator().getBool("walk")) << "0.08 s still";
    held.steps(2);
    EXPECT_FALSE(held.animator().getBool("walk")) << "0.12 s still";

    held.stick(0.5f, 0);
    held.steps();
    EXPECT_TRUE(held.animator().getBool("walk"));
    held.stick(0, 0);
    held.steps();
    EXPECT_FALSE(held.animator().getBool("walk")) << "the still time of earlier steps still counts";
}

// The fighting seam: a move while engaged raises the move-while-fighting layer instead of the walk;
// with no target found the free step ends the fight, clears the shooting layer and eases layer 4 by
// 5 × step (1 -> 0.9).
TEST(BossMovement, WithoutATargetTheFreeStepEndsTheFightAndEasesTheFightingLayers) {
    BossWorld w;
    w.boss().isEngaging = true;
    w.animator().setLayerWeight(3, 1);
    w.stick(0, 0.5f);
    w.steps();
    EXPECT_FALSE(w.animator().getBool("walk"));
    EXPECT_FALSE(w.boss().isEngaging);
    EXPECT_FLOAT_EQ(w.animator().getLayerWeight(3), 0);
    EXPECT_NEAR(w.animator().getLayerWeight(4), 0.9f, 1e-5);
    EXPECT_GT(w.holder().forward().z, 0.99f) << "the free step turns the holder";

    w.stick(0, 0);
    w.steps();
    EXPECT_NEAR(w.animator().getLayerWeight(4), 0.9f * 0.9f * 0.9f, 1e-5) << "eased twice when the stick is still";
}

TEST(BossMovement, NothingMovesUntilTheLevelIsOpenForInputAndOnFoot) {
    struct Case {
        const char* what;
        void (*close)(BossWorld&);
    };
    const Case cases[] = {
        {"level not loaded", [](BossWorld& w) { w.gm().hasLoadedLevel = false; }},
        {"game input off", [](BossWorld& w) { w.gm().gameInputEnabled = false; }},
        {"in the van", [](BossWorld& w) { w.boss().onFoot = false; }},
        {"level won", [](BossWorld& w) { w.gm().hasWon = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BossWorld w;
        c.close(w);
        w.stick(1, 1);
        w.steps(10);
        EXPECT_NEAR(glm::length(w.boss().transform().position()), 0, 1e-5);
        EXPECT_FALSE(w.gm().hasStarted);
        EXPECT_FALSE(w.animator().getBool("walk"));
    }
}

// The first step with the stick off centre starts the level: HasStarted, Playing, and the
// level-started event with the level number.
TEST(BossMovement, TheFirstMoveStartsTheLevel) {
    BossWorld w;
    w.steps(5);
    EXPECT_FALSE(w.gm().hasStarted);
    EXPECT_EQ(w.gm().playingState, GameManager::PlayingState::Idle);

    w.stick(0, 0.2f);
    w.steps();
    EXPECT_TRUE(w.gm().hasStarted);
    EXPECT_EQ(w.gm().playingState, GameManager::PlayingState::Playing);
    int started = 0;
    for (const auto& e : w.events())
        if (e.name == "level_started") {
            ++started;
            EXPECT_EQ(e.level, 1);
        }
    EXPECT_EQ(started, 1);

    w.stick(0, 0);
    w.steps(3);
    w.stick(0, 1);
    w.steps();
    EXPECT_EQ(std::count_if(w.events().begin(), w.events().end(), [](const auto& e) { return e.name == "level_started"; }), 1);
}

TEST(BossTransitions, StopPlayerHaltsTheBossAndDropsEveryPose) {
    BossWorld w;
    w.stick(1, 0);
    w.steps();
    w.animator().setBool("aggressive", true);
    w.animator().setLayerWeight(3, 1);
    w.animator().setLayerWeight(4, 1);
    w.boss().StopPlayer();
    expectNear(w.body().velocity(), {0, 0, 0});
    for (const char* b : {"walk", "run", "aggressive"}) EXPECT_FALSE(w.animator().getBool(b)) << b;
    EXPECT_FLOAT_EQ(w.animator().getLayerWeight(3), 0);
    EXPECT_FLOAT_EQ(w.animator().getLayerWeight(4), 0);
    EXPECT_TRUE(w.world().log().contains("Stoped"));
}

// Out through the door: faster, running, camera step 0. Back in: the scene-set speeds again, walking,
// free to fight; the automatic walk to the centre then ends within 0.5 of it with input back on and the
// camera at the mansion's step.
TEST(BossTransitions, WalkingOutAndBackIntoTheMansion) {
    BossWorld w(nlohmann::json::array({bossObject(), rigObject(), {{"name", "Center"}, {"transform", {{"position", {4, 0, 3}}}}}}));
    PlayerController& boss = w.boss();

    boss.SetOutMansion();
    EXPECT_FLOAT_EQ(boss.WalkingSpeed, 4.5f);
    EXPECT_FLOAT_EQ(boss.RunningSpeed, 7.5f);
    EXPECT_FALSE(boss.inMansion);
    EXPECT_TRUE(w.animator().getBool("run"));
    EXPECT_FALSE(w.animator().getBool("walk"));
    EXPECT_EQ(w.rig().playingTransformState.stepCount, 0);

    boss.cantFight = true;
    boss.SetInMansion();
    EXPECT_FLOAT_EQ(boss.WalkingSpeed, 3);
    EXPECT_FLOAT_EQ(boss.RunningSpeed, 5);
    EXPECT_TRUE(boss.inMansion);
    EXPECT_FALSE(boss.cantFight);
    EXPECT_FALSE(w.animator().getBool("run"));
    EXPECT_TRUE(w.animator().getBool("walk"));

    eng::Transform& center = w.world().findObject("Center")->transform();
    int calls = 0;
    while (!w.gm().gameInputEnabled || calls == 0) {
        ASSERT_LT(calls, 200) << "the walk never ended";
        boss.GotoPos(center);
        ++calls;
        if (!w.gm().gameInputEnabled) {
            EXPECT_GT(glm::dot(w.holder().forward(), glm::normalize(glm::vec3(4, 0, 3))), 0.999f);
            EXPECT_EQ(w.rig().playingTransformState.stepCount, 0);
        }
        w.steps();
    }
    EXPECT_LT(glm::distance(boss.transform().position(), center.position()), 0.5f);
    EXPECT_GT(glm::distance(boss.transform().position(), center.position()), 0.5f - 3 * 0.02f - 1e-4f)
        << "stops at the first step within reach";
    EXPECT_NEAR(calls, 1 + (5 - 0.5f) / (3 * 0.02f), 1) << "one straight walk of 3 a second";
    EXPECT_EQ(w.rig().playingTransformState.stepCount, 2);
}

// The walk to the van, which the van runs every step while it is OnRiding: the door opens once, inside
// distanceToOpenDoor; below distanceToRide the boss boards (rides under the van, collider off, model
// hidden, body kinematic, camera on the van at step 1) and the van waits for the crew. Getting out
// reverses it and swings the rig back to its rest orientation over a second.
TEST(BossTransitions, WalkingToTheVanBoardingAndGettingOut) {
    nlohmann::json van = {{"name", "Van"}, {"transform", {{"position", {0, 0, 12}}, {"rotation", {0, 90, 0}}}},
                          {"components", {{{"type", "VanController"}, {"fields", {{"animator", {{"ref", "Van/Body"}}}, {"door", {{"ref", "Van/Door"}}}, {"distanceToOpenDoor", 6}}}}}},
                          {"children", {{{"name", "Body"}, {"components", {{{"type", "Animator"}}}}},
                                        {{"name", "Door"}, {"transform", {{"position", {0, 0, -1.5}}}}}}}};
    BossWorld w(nlohmann::json::array({bossObject(), rigObject(), van}));
    PlayerController& boss = w.boss();
    eng::GameObject* vanObject = w.world().findObject("Van");
    VanController& vanController = *vanObject->getComponent<VanController>();
    vanController.distanceToRide = 2;
    eng::Animator* bodyAnimator = vanController.animator;
    boss.SetOutMansion();   // walking speed 4.5; the van walks the boss to it from the next step
    EXPECT_EQ(vanController._vanState, VanController::VanState::OnRiding);

    int opened = 0, steps = 0;
    float openedAt = 0;
    while (boss.onFoot) {
        ASSERT_LT(steps, 400) << "never boarded";
        const float before = glm::distance(boss.transform().position(), bodyAnimator->transform().position());
        w.steps();
        ++steps;
        if (bodyAnimator->consumeTrigger("isOpening")) {
            ++opened;
            openedAt = before;
        }
        if (boss.onFoot) {
            EXPECT_FALSE(w.gm().gameInputEnabled);
            EXPECT_TRUE(w.animator().getBool("run"));
        } else {
            EXPECT_LT(before, 2);
            EXPECT_GE(before, 2 - 4.5f * 0.02f - 1e-4f);
        }
    }
    EXPECT_EQ(opened, 1);
    EXPECT_LT(openedAt, 6);
    EXPECT_GE(openedAt, 6 - 4.5f * 0.02f - 1e-4f);
    EXPECT_TRUE(vanController.doorHasOpend);
    EXPECT_EQ(vanController._vanState, VanController::VanState::waitingForCrew);
    EXPECT_TRUE(vanController.showArrow) << "the route line is on";

    EXPECT_EQ(boss.gameObject().parent(), vanObject);
    EXPECT_FALSE(boss.onFoot);
    EXPECT_FALSE(boss.capsuleCollider->enabled());
    EXPECT_FALSE(w.animator().gameObject().activeSelf());
    EXPECT_TRUE(w.body().isKinematic);
    EXPECT_TRUE(w.gm().gameInputEnabled);
    EXPECT_FALSE(boss.showArrow);
    EXPECT_EQ(w.rig().playingTransformState.stepCount, 1);
    EXPECT_EQ(w.rig().target.get(), &vanObject->transform());

    w.stick(1, 0);
    const glm::vec3 riding = boss.transform().position();
    w.steps(10);
    expectNear(boss.transform().position(), riding);

    w.rig().transform().setRotation(eng::Transform::fromEuler({0, 90, 0}));
    boss.GetOutOfVan();
    EXPECT_EQ(boss.gameObject().parent(), nullptr);
    expectNear(boss.transform().position(), riding);
    EXPECT_TRUE(boss.onFoot);
    EXPECT_TRUE(boss.capsuleCollider->enabled());
    EXPECT_TRUE(w.animator().gameObject().activeSelf());
    EXPECT_TRUE(boss.showArrow);
    EXPECT_EQ(w.rig().playingTransformState.stepCount, 0);
    EXPECT_EQ(w.rig().target.get(), &boss.transform());
    EXPECT_EQ(vanController._vanState, VanController::VanState::waiting);

    // Each frame slerps the rest of the way by elapsed / 1 s: 1, 0.98, 0.96... of the turn remain.
    w.steps(5);
    const float early = glm::degrees(glm::angle(w.rig().transform().rotation()));
    EXPECT_GT(early, 60);
    EXPECT_LT(early, 85);
    w.steps(50);
    EXPECT_LT(glm::degrees(glm::angle(w.rig().transform().rotation())), 0.01f);
}

} // namespace
