#include <gtest/gtest.h>

#include <glm/gtx/vector_angle.hpp>

#include "engine/animation/Animator.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/SlidingDoor.hpp"
#include "game/player/PlayerCanvas.hpp"
#include "tests/GlmExpect.hpp"
#include "tests/game/player/VanWorld.hpp"

using van_test::VanWorld;
using State = VanController::VanState;

namespace {

float yawDegrees(const eng::Transform& t) { return glm::degrees(std::atan2(t.forward().x, t.forward().z)); }

// The steering rule: no turn inside the dead zone of 0.2 of throttle, the stick's way forward and
// the other way in reverse, steeringSpeed degrees a step at full sideways stick.
TEST(VanSteering, DeadZoneAndSigns) {
    struct Case {
        glm::vec2 stick;
        float degrees;
    };
    const Case cases[] = {
        {{1, 0.1f}, 0}, {{1, 0.2f}, 0}, {{1, -0.2f}, 0}, {{1, 0}, 0},
        {{1, 0.5f}, 2}, {{-1, 0.5f}, -2}, {{0.5f, 1}, 1},
        {{1, -0.5f}, -2}, {{-1, -0.5f}, 2},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(VanController::steeringAngle(c.stick.x, c.stick.y, 2), c.degrees) << c.stick.x << ", " << c.stick.y;
}

// A driving step turns the van about its up axis and pushes it along its own forward axis; the rig
// turns toward the van. With the boss on foot or game input off nothing happens.
TEST(VanDriving, AStepTurnsAndPushesTheVanOnlyWithTheBossAboardAndInputOn) {
    VanWorld w;
    w.board();
    ASSERT_FALSE(w.boss().onFoot);
    w.stick(1, 0.5f);
    w.steps();
    EXPECT_NEAR(yawDegrees(w.van().transform()), 2, 1e-3);
    EXPECT_GT(glm::dot(w.vanBody().velocity(), w.van().transform().forward()), 0.2f);
    EXPECT_NEAR(yawDegrees(w.rig().transform()), 0, 1e-4) << "the rig turns toward the van before it steers";
    w.steps();
    EXPECT_NEAR(yawDegrees(w.rig().transform()), 2 * 0.2f, 1e-2) << "10 × step of the way";

    w.stick(1, -0.5f);
    w.steps(30);
    EXPECT_NEAR(yawDegrees(w.van().transform()), 4 - 2 * 30, 1e-2);
    EXPECT_LT(glm::dot(w.vanBody().velocity(), w.van().transform().forward()), 0) << "backing up";

    struct Case {
        const char* what;
        void (*close)(VanWorld&);
    };
    const Case closed[] = {
        {"boss on foot", [](VanWorld& v) { v.boss().onFoot = true; }},
        {"input off", [](VanWorld& v) { v.gm().gameInputEnabled = false; }},
    };
    for (const Case& c : closed) {
        SCOPED_TRACE(c.what);
        VanWorld v;
        v.board();
        c.close(v);
        const glm::quat rig = v.rig().transform().rotation();
        v.stick(1, 1);
        v.steps(5);
        EXPECT_NEAR(yawDegrees(v.van().transform()), 0, 1e-4);
        EXPECT_LT(glm::length(v.vanBody().velocity()), 0.01f);
        EXPECT_NEAR(glm::angle(v.rig().transform().rotation() * glm::inverse(rig)), 0, 1e-5);
    }
}

// Full throttle on open ground: the van tops out near 15 a second and, turning at full lock, goes
// where it faces instead of sliding on sideways.
TEST(VanDriving, FullThrottleTopsOutAndTheVanGripsInTurns) {
    VanWorld w;
    w.board();
    w.stick(0, 1);
    w.steps(150);
    const float top = glm::length(w.vanBody().velocity());
    EXPECT_GT(top, 11);
    EXPECT_LT(top, 16);
    w.stick(1, 1);
    w.steps(20);
    const glm::vec3 v = w.vanBody().velocity();
    const glm::vec3 f = w.van().transform().forward();
    EXPECT_LT(std::abs(glm::dot(v, w.van().transform().right())), 0.25f * glm::length(v));
    EXPECT_GT(glm::dot(v, f), 0);
    EXPECT_NEAR(w.van().transform().position().y, 0.02f, 0.1f) << "stays on the ground";
}

// Driven into a wall at a slant, the van slides along it instead of sticking, and never goes through.
TEST(VanDriving, AVanPushedAlongAWallSlidesOnAndStaysOutside) {
    nlohmann::json wall = {{"name", "Wall"}, {"transform", {{"position", {4, 1.5, 30}}}},
                           {"components", {{{"type", "BoxCollider"}, {"fields", {{"size", {1, 3, 60}}}}}}}};
    VanWorld w(nlohmann::json::array({wall}));
    w.board();
    w.van().transform().setRotation(eng::Transform::fromEuler({0, 25, 0}));
    w.stick(0, 1);
    float maxX = -1e9f;
    for (int i = 0; i < 150; ++i) {
        w.steps();
        maxX = std::max(maxX, w.van().transform().position().x);
    }
    const glm::vec3 p = w.van().transform().position();
    EXPECT_LT(maxX, 4 - 0.5f - 1.2f + 0.05f) << "the body's side never passes the wall's face";
    EXPECT_GT(p.z, 8 + 15) << "slid on along the wall";
}

// The states: OnRiding walks the boss in and waits for the crew; OnRidingAwait keeps `awaiting`;
// waiting and dropingForCrew do nothing; BackToMansion points the boss's arrow at the van and a
// second later leaves the van awaiting him.
TEST(VanStates, TransitionsOfOneRobberyCycle) {
    VanWorld w;
    EXPECT_FLOAT_EQ(w.van().distanceToRide, 3) << "2 × 1.5 at start";
    EXPECT_EQ(w.van()._vanState, State::waiting);
    EXPECT_FLOAT_EQ(w.van().health, 100) << "from the save";

    for (State idle : {State::waiting, State::dropingForCrew}) {
        w.van()._vanState = idle;
        w.stick(0, 1);
        w.steps(5);
        EXPECT_EQ(w.van()._vanState, idle);
        const glm::vec3 p = w.van().transform().position();
        EXPECT_NEAR(glm::length(glm::vec2(p.x, p.z - 8)), 0, 1e-3);
        EXPECT_FALSE(w.van().awaiting);
    }
    w.stick(0, 0);

    w.boss().SetOutMansion();
    EXPECT_EQ(w.van()._vanState, State::OnRiding);
    for (int i = 0; i < 400 && w.boss().onFoot; ++i) w.steps();
    EXPECT_FALSE(w.boss().onFoot);
    EXPECT_EQ(w.van()._vanState, State::waitingForCrew);
    EXPECT_TRUE(w.van().showArrow);

    w.van().BackToMansion();
    EXPECT_EQ(w.boss().arrowTarget.get(), &w.van().transform());
    w.steps(45);
    EXPECT_NE(w.van()._vanState, State::OnRidingAwait) << "after 0.9 s";
    w.steps(10);
    EXPECT_EQ(w.van()._vanState, State::OnRidingAwait);
    w.steps();
    EXPECT_TRUE(w.van().awaiting);
}

// Damage: 30 of 100 leaves 70; what takes the health to zero or below wrecks the van once: the fire
// shows, the wreck animation starts, the chasing stars go. Letting the crew out repairs it.
TEST(VanDamage, HitsUntilTheVanIsAWreck) {
    nlohmann::json canvas = {{"name", "PlayerCanvas"},
                             {"components", {{{"type", "PlayerCanvas"}, {"fields", {{"ChasingStars", {{"ref", "PlayerCanvas/Stars"}}}}}}}},
                             {"children", {{{"name", "Stars"}}}}};
    VanWorld w(nlohmann::json::array({canvas}));
    VanController& van = w.van();
    van.PerformDamage(30);
    EXPECT_FLOAT_EQ(van.health, 70);
    EXPECT_FALSE(van.isDead);
    van.DropAllCrew(nullptr);
    EXPECT_FLOAT_EQ(van.health, 100) << "repaired when the crew gets out";

    van.PerformDamage(60);
    EXPECT_FALSE(van.isDead);
    van.PerformDamage(40);
    EXPECT_TRUE(van.isDead) << "zero counts as dead";
    EXPECT_TRUE(van.fire->activeSelf());
    EXPECT_TRUE(van.DeathAnimator->enabled());
    EXPECT_FALSE(PlayerCanvas::instance->ChasingStars->activeSelf());
    van.PerformDamage(10);
    EXPECT_FLOAT_EQ(van.health, 0) << "a wreck takes no more damage";
}

// Behind the losing and the winning panel the stick moves nothing, also after the pause panel's
// pause and resume: not the wrecked van under the boss, not the boss who has won.
TEST(VanDriving, TheStickMovesNothingBehindTheEndPanelsEvenAfterPauseAndResume) {
    struct Case {
        const char* what;
        void (*end)(VanWorld&);
        eng::Transform& (*moved)(VanWorld&);
    };
    const Case cases[] = {
        {"the van wrecked", [](VanWorld& v) { v.board(); v.van().PerformDamage(1000); },
         [](VanWorld& v) -> eng::Transform& { return v.van().transform(); }},
        {"the level won", [](VanWorld& v) { v.boss().playerWon(); }, [](VanWorld& v) -> eng::Transform& { return v.boss().transform(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VanWorld w;
        c.end(w);
        w.steps(40);
        ASSERT_TRUE(w.gm().hasLost || w.gm().hasWon);
        w.gm().PauseFunction();
        w.steps();
        w.gm().ResumeFunction();
        EXPECT_FALSE(w.gm().gameInputEnabled);
        const glm::vec3 at = c.moved(w).position();
        w.stick(0.3f, 1);
        w.steps(30);
        EXPECT_LT(glm::distance(c.moved(w).position(), at), 0.01f);
    }
}

// The door slides open on "isOpening" (the boss within distanceToOpenDoor) and shut on "isClosing".
TEST(VanDoor, OpensForTheBossAndClosesWhenTheCrewIsOut) {
    VanWorld w;
    eng::SlidingDoor& door = *w.van().gameObject().getComponentInChildren<eng::SlidingDoor>();
    EXPECT_FALSE(door.isOpen());
    w.boss().SetOutMansion();
    for (int i = 0; i < 400 && !w.van().doorHasOpend; ++i) w.steps();
    w.steps(30);
    EXPECT_TRUE(door.isOpen());
    EXPECT_GT(door.openness(), 0.99f);
    w.van().DropAllCrew(nullptr);
    w.steps(30);
    EXPECT_FALSE(door.isOpen());
    EXPECT_LT(door.openness(), 0.01f);
}

} // namespace

// Riding, the boss is carried with the van's pitch and roll wherever he boarded; he steps out on
// the ground he boarded from, not sunk into the street where the autopilot once found him stuck.
TEST(VanRide, GettingOutPutsTheBossBackAtTheHeightHeBoardedAt) {
    VanWorld w;
    w.board();
    ASSERT_FALSE(w.boss().onFoot);
    const float boarded = w.boss().transform().position().y;
    const glm::vec3 riding = w.boss().transform().position();
    w.boss().transform().setPosition({riding.x, boarded - 1.1f, riding.z});   // as a roll on a turn leaves him
    w.boss().GetOutOfVan();
    EXPECT_NEAR(w.boss().transform().position().y, boarded, 1e-4f);
    EXPECT_NEAR(w.boss().transform().position().x, riding.x, 1e-4f);
}
