#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/FullScreenFlash.hpp"
#include "game/presentation/FeedbacksController.hpp"
#include "tests/GlmExpect.hpp"
#include "tests/game/player/PlayerControllerWorld.hpp"

using boss_test::BossWorld;
using boss_test::bossObject;
using boss_test::rigObject;

namespace {

// An angle in [0, 360).
float wrapped(float degrees) {
    const float a = std::fmod(degrees, 360.0f);
    return a < 0 ? a + 360 : a;
}

BossWorld rigWorld(const nlohmann::json& holder = nlohmann::json::object()) {
    return BossWorld(nlohmann::json::array({bossObject(), rigObject(holder)}));
}

// The rig covers followingSmoothTime of the way to its target every step, whatever the state; in Idle
// (before the first move) the camera keeps the placement of the scene.
TEST(CameraRig, InIdleTheRigFollowsTheBossButTheCameraKeepsItsPlace) {
    BossWorld w = rigWorld();
    EXPECT_EQ(w.rig().target.get(), &w.boss().transform()) << "the start hook takes the boss";
    w.boss().transform().setPosition({8, 0, 4});
    w.steps();
    expectNear(w.rig().transform().position(), {2, 0, 1});
    w.steps();
    expectNear(w.rig().transform().position(), {3.5f, 0, 1.75f});
    expectNear(w.camera().localPosition(), {0, 3, -3});
    expectNear(w.camera().localEulerAngles(), {20, 0, 0}, 1e-3f);
    EXPECT_FLOAT_EQ(w.rig().mainCamera->fieldOfView, 60);

    w.rig().isFollowing = false;
    w.steps();
    expectNear(w.rig().transform().position(), {3.5f, 0, 1.75f});
}

// Each playing state places the camera from its own record (smooth time 50 × 0.02 s = 1: at once);
// the states without a record leave it where it is.
TEST(CameraRig, EachPlayingStatePlacesTheCameraFromItsRecord) {
    using S = GameManager::PlayingState;
    struct Case {
        S state;
        glm::vec3 position, angles;
        float fov;
    };
    const Case cases[] = {
        {S::Playing, {0, 6, -5}, {55, 0, 0}, 45},   // step 2, inside the mansion
        {S::Eol, {1, 7, -7}, {40, 0, 0}, 50},
        {S::Winning, {2, 5, -6}, {30, 0, 0}, 48},
        {S::Losing, {3, 16, -6}, {70, 0, 0}, 58},
        {S::Battling, {0, 3, -3}, {20, 0, 0}, 60},
        {S::Fighting, {0, 3, -3}, {20, 0, 0}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        BossWorld w = rigWorld();
        w.gm().playingState = c.state;
        w.steps();
        expectNear(w.camera().localPosition(), c.position);
        expectNear(w.camera().localEulerAngles(), c.angles, 1e-3f);
        EXPECT_NEAR(w.rig().mainCamera->fieldOfView, c.fov, 1e-4);
    }
}

// Below a jump the camera covers smoothTime × step of the way per step, on the step the boss chose;
// at zero it stays.
TEST(CameraRig, TheCameraEasesTowardTheStepOfThePlayingRecord) {
    BossWorld w = rigWorld({{"playingTransformState", {{"stepCount", 0}, {"smoothTimes", {10, 0, 0}}}}});
    w.gm().playingState = GameManager::PlayingState::Playing;
    w.steps();
    // 0.2 of the way from (0, 3, -3), 20 degrees and 60 toward (0, 10, -8), 50 degrees and 55.
    expectNear(w.camera().localPosition(), {0, 4.4f, -4});
    EXPECT_NEAR(w.camera().localEulerAngles().x, 26, 1e-3);
    EXPECT_NEAR(w.rig().mainCamera->fieldOfView, 59, 1e-4);

    for (int step : {1, 2}) {
        SCOPED_TRACE(step);
        w.rig().playingTransformState.stepCount = step;
        const glm::vec3 before = w.camera().localPosition();
        w.steps(3);
        expectNear(w.camera().localPosition(), before);
    }
}

// From 350 to 10 the camera turns forward through 0, never back through 340 degrees.
TEST(CameraRig, TheCameraTurnsTheShortWayRound) {
    struct Case {
        float from, to, smooth, expected;
    };
    const Case cases[] = {
        {350, 10, 12.5f, 355},   // a quarter of the 20 degrees
        {350, 10, 50, 10},       // at once
        {10, 350, 25, 0},        // half of the 20 degrees backward
        {90, 270, 25, 180},      // exactly half round: d = 180 stays positive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        BossWorld w = rigWorld({{"playingTransformState",
                                 {{"stepCount", 0}, {"positionSteps", {{0, 3, -3}}}, {"rotationSteps", {{0, c.to, 0}}},
                                  {"fieldOfViewSteps", {60}}, {"smoothTimes", {c.smooth}}}}});
        w.camera().setLocalEulerAngles({0, c.from, 0});
        w.gm().playingState = GameManager::PlayingState::Playing;
        w.steps();
        EXPECT_NEAR(wrapped(w.camera().localEulerAngles().y), wrapped(c.expected), 1e-2);
        EXPECT_NEAR(wrapped(w.camera().localEulerAngles().x), 0, 1e-2);
    }
}

TEST(CameraRig, ShakeAndFlashPlayThroughTheFeedbacksController) {
    nlohmann::json rig = rigObject();
    rig["components"].push_back({{"type", "FeedbacksController"},
                                 {"fields", {{"cameraShakeEffect", {{"ref", "Rig/Camera"}}}, {"postProcessEffect", {{"ref", "Rig/Flash"}}}}}});
    rig["children"][0]["components"].push_back({{"type", "ShakeFeedback"}, {"fields", {{"duration", 0.5}, {"strength", 1}}}});
    rig["children"].push_back({{"name", "Flash"}, {"components", {{{"type", "FullScreenFlash"}, {"fields", {{"duration", 0.3}}}}, {{"type", "FlashFeedback"}}}}});
    BossWorld w(nlohmann::json::array({bossObject(), rig}));
    FeedbacksController& feedbacks = *FeedbacksController::instance;
    auto* flash = w.world().findObject("Rig")->find("Flash")->getComponent<eng::FullScreenFlash>();

    feedbacks.PlayPostProcessEffect();
    EXPECT_TRUE(flash->isPlaying());
    w.steps(20);
    EXPECT_FALSE(flash->isPlaying());

    const glm::vec3 rest = w.camera().localPosition();
    feedbacks.PlayCameraShakeEffect();
    float furthest = 0;
    for (int i = 0; i < 10; ++i) {
        w.steps();
        furthest = std::max(furthest, glm::distance(w.camera().localPosition(), rest));
    }
    EXPECT_GT(furthest, 0.05f);
    EXPECT_LE(furthest, 1.0f + 1e-4f);
    feedbacks.PlayCameraShakeEffect();   // a second shake starts from the place of rest
    w.steps(30);
    expectNear(w.camera().localPosition(), rest);
}

} // namespace
