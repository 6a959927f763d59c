/*
 * Runs camera_gang inside a small world built from one JSON scene and checks two jobs: steering an
 * orbit camera by keys, and passing animation commands to every character. The fixture loads the
 * scene and runs one frame before a test begins; by then the component has gathered its animators
 * and placed the camera. Tests then set fields or hold keys, advance frames of 1/60 s, and compare
 * with values worked out from the rates. Each test gets a new fixture, but the cases in one test
 * share its camera, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/animation/Animator.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"
#include "game/presentation/camera_gang.hpp"
#include "tests/GlmExpect.hpp"

namespace {

// The orbit camera round a target at (1, 0, 2), and four characters: two on their own, one animator
// on a child, one deep inside a group.
const char* kScene = R"({"objects": [
  {"name": "Target", "transform": {"position": [1, 0, 2]}},
  {"name": "Camera", "components": [{"type": "Camera"},
    {"type": "camera_gang", "fields": {"Target": {"ref": "Target"}, "zOffset": 1}}]},
  {"name": "Boss", "components": [{"type": "Animator"}]},
  {"name": "Crew", "components": [{"type": "Animator"}]},
  {"name": "Rival", "children": [{"name": "Model", "components": [{"type": "Animator"}]}]},
  {"name": "Gang", "children": [{"name": "Boss", "children": [{"name": "Model", "components": [{"type": "Animator"}]}]}]}
]})";

class CameraGang : public ::testing::Test {
public:
    // Every test starts one frame into the scene, not at time zero; the 3 / 60 expected of the
    // look point in the first test counts on exactly this one step.
    void SetUp() override {
        content_ = eng::Content::fromFiles({{"scenes/Test.json", kScene}});
        w = std::make_unique<eng::World>(eng::WorldConfig{1, content_});
        w->loadSceneNow("Test");
        step();
        in = &w->service<eng::Input>();
        orbit = w->findObject("Camera")->getComponent<camera_gang>();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) w->frame(1.0f / 60);
    }
    // The key is down for exactly the given number of frames. One further frame runs after the
    // release, so the next hold starts from a released key, and a value that kept moving without
    // its key would show up in the result.
    void hold(const char* key, int frames) {
        in->keyDown(key);
        step(frames);
        in->keyUp(key);
        step();
    }
    std::vector<eng::Animator*> animators() const { return w->findObjectsOfType<eng::Animator>(); }

    std::shared_ptr<const eng::Content> content_;
    std::unique_ptr<eng::World> w;
    // Borrowed pointers, null until SetUp fills them after the scene has loaded and run its first
    // frame.
    eng::Input* in = nullptr;
    camera_gang* orbit = nullptr;
};

// Angles are in degrees and y is up: pitch lifts the point off the ground plane, yaw turns it from
// +x toward +z. For 4.5, 30, 45 the height is 4.5 * sin 30 = 2.25 and the ground radius 3.897,
// split into 2.756 on x and on z.
glm::vec3 orbitOffset(float distance, float pitch, float yaw) {
    const float p = glm::radians(pitch), y = glm::radians(yaw);
    return {distance * std::cos(p) * std::cos(y), distance * std::sin(p), distance * std::cos(p) * std::sin(y)};
}

TEST_F(CameraGang, StartsOnItsOrbitAndCollectsEveryCharacter) {
    // Boss, Crew, the Model under Rival and the Model under Gang make four. The second object
    // named Boss has no Animator of its own and adds nothing.
    EXPECT_TRUE(w->log().contains("animators = 4"));
    EXPECT_EQ(orbit->animator.size(), 4u);
    // One frame after the start the look point has moved 3 / 60 toward the point 1 above the target.
    expectNear(orbit->LookPoint, {1, 0.05f, 2});
    expectNear(orbit->TargetPos, glm::vec3(1, 0, 2) + orbitOffset(4.5f, 30, 45));
    // The camera is already on its orbit point after one frame. Gliding there from the origin at
    // the 5 units a second used further down would leave it far short.
    expectNear(w->findObject("Camera")->transform().position(), orbit->TargetPos);
}

TEST_F(CameraGang, KeysTurnZoomAndTiltAtTheirRates) {
    struct Case {
        const char* key;
        float camera_gang::*value;
        float change;   // after a third of a second held
    };
    // 20 frames are 1/3 s, so 20 degrees mean a rate of 60 a second for yaw and Pitch, and 1/3
    // means one unit a second for Distance.
    const Case cases[] = {
        {"A", &camera_gang::yaw, -20}, {"D", &camera_gang::yaw, 20},
        {"W", &camera_gang::Distance, -1.0f / 3}, {"S", &camera_gang::Distance, 1.0f / 3},
        {"Q", &camera_gang::Pitch, -20}, {"E", &camera_gang::Pitch, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Pitch and Distance go back to values well inside their limits, so that no case is cut
        // short by a stop. The yaw is left to add up, as only its change is measured.
        orbit->Pitch = 30;
        orbit->Distance = 4.5f;
        const float before = orbit->*c.value;
        hold(c.key, 20);
        EXPECT_NEAR(orbit->*c.value - before, c.change, 1e-3f);
    }
}

TEST_F(CameraGang, HeldKeysStopAtTheLimitsTestedBeforeEachStep) {
    struct Case {
        const char* key;
        float camera_gang::*value;
        float limit;
        float step;   // one frame's change
    };
    // Cases continue from where the last one stopped: W brings Distance from 4.5 to about 2, then
    // S needs some 12 s to climb to 14, which fits in the 15 s hold. Q and E do the same for Pitch
    // at one degree a frame.
    const Case cases[] = {
        {"W", &camera_gang::Distance, 2, -1.0f / 60}, {"S", &camera_gang::Distance, 14, 1.0f / 60},
        {"Q", &camera_gang::Pitch, 10, -1}, {"E", &camera_gang::Pitch, 75, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        hold(c.key, 60 * 15);
        // A step is taken while the value is still inside the limit, so the last one may carry it
        // over: Distance can end anywhere from 2 down to just above 2 - 1/60. The extra 1e-4
        // absorbs rounding from hundreds of additions.
        const float v = orbit->*c.value;
        // Past the limit by less than one step, and no further however long the key is held.
        EXPECT_TRUE(c.step < 0 ? v <= c.limit && v > c.limit + c.step - 1e-4f : v >= c.limit && v < c.limit + c.step + 1e-4f) << v;
        hold(c.key, 60);
        EXPECT_EQ(orbit->*c.value, v);
    }
}

TEST_F(CameraGang, GlidesToItsOrbitPointLookingAtTheRaisedTarget) {
    eng::Transform& cam = w->findObject("Camera")->transform();
    // At 3 units a second the look point needs 20 frames for its one unit of height, so after 60
    // it has arrived and rests.
    step(60);
    expectNear(orbit->LookPoint, {1, 1, 2});
    orbit->yaw += 90;   // the orbit point jumps a quarter round
    step();
    // The camera starts this frame on the old orbit point at yaw 45. A quarter turn puts the new
    // one 3.897 * sqrt(2) = 5.511 away, and one frame covers 5 / 60 = 0.083 of that, leaving about
    // 5.428.
    EXPECT_NEAR(glm::length(orbit->TargetPos - cam.position()), glm::length(orbit->TargetPos - (glm::vec3(1, 0, 2) + orbitOffset(4.5f, 30, 45))) - 5.0f / 60, 1e-3f)
        << "at most MoveSpeed a second";
    expectNear(cam.forward(), glm::normalize(orbit->LookPoint - cam.position()));
}

// Each operation, on every character in the scene, whatever the depth of its animator.
TEST_F(CameraGang, AnimationOperationsReachEveryCharacter) {
    struct Case {
        const char* name;
        std::function<void(camera_gang&)> call;
        std::function<bool(const eng::Animator&)> holds;
    };
    // The list is a sequence on one component, not a set of separate cases. Walk, run and sprint
    // must each clear the flag set before, and "sprint again" and "fire again" expect the second
    // call to switch off what the first switched on.
    const Case cases[] = {
        {"walk", [](camera_gang& c) { c.SetAnimWalk(); },
         [](const eng::Animator& a) { return a.getBool("walk") && !a.getBool("run") && !a.getBool("sprint"); }},
        {"run", [](camera_gang& c) { c.SetAnimRun(); },
         [](const eng::Animator& a) { return a.getBool("run") && !a.getBool("walk") && !a.getBool("sprint"); }},
        {"sprint", [](camera_gang& c) { c.SetAnimSprint(); },
         [](const eng::Animator& a) { return a.getBool("sprint") && !a.getBool("walk") && !a.getBool("run"); }},
        {"sprint again", [](camera_gang& c) { c.SetAnimSprint(); },
         [](const eng::Animator& a) { return !a.getBool("sprint") && !a.getBool("walk") && !a.getBool("run"); }},
        {"bool", [](camera_gang& c) { c.InverseAnimBool("crouch"); }, [](const eng::Animator& a) { return a.getBool("crouch"); }},
        {"trigger", [](camera_gang& c) { c.SetAnimTrigger("wave"); }, [](const eng::Animator& a) { return a.isTriggerSet("wave"); }},
        {"vertical aim", [](camera_gang& c) { c.SetVerticalAim(0.4f); }, [](const eng::Animator& a) { return a.getFloat("aim_vertical") == 0.4f; }},
        {"horizontal aim", [](camera_gang& c) { c.SetHorizontalAim(-0.3f); }, [](const eng::Animator& a) { return a.getFloat("aim_horizontal") == -0.3f; }},
        {"aim weight", [](camera_gang& c) { c.SetAimWeight(0.75f); }, [](const eng::Animator& a) { return a.getLayerWeight(1) == 0.75f; }},
        {"fire", [](camera_gang& c) { c.SetFireBurst(); }, [](const eng::Animator& a) { return a.getLayerWeight(3) == 1; }},
        {"fire again", [](camera_gang& c) { c.SetFireBurst(); }, [](const eng::Animator& a) { return a.getLayerWeight(3) == 0; }},
        {"death", [](camera_gang& c) { c.SetDeath(); },
         [](const eng::Animator& a) { return a.getInteger("death_id") == 1 && a.isTriggerSet("death"); }},
        {"damage", [](camera_gang& c) { c.SetDamage(); },
         [](const eng::Animator& a) { return a.getLayerWeight(2) == 1 && a.isTriggerSet("damage"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.call(*orbit);
        // No frame runs between the call and this check, so triggers are still set. Exact float
        // comparison works because the values are passed on unchanged.
        for (const eng::Animator* a : animators()) EXPECT_TRUE(c.holds(*a)) << a->gameObject().name();
    }
}

TEST_F(CameraGang, DeathCyclesItsThreeFalls) {
    // The first call gives 1, not 0, and the number wraps from 2 back to 0. The fourth call shows
    // the cycle repeating.
    for (int expected : {1, 2, 0, 1}) {
        orbit->SetDeath();
        for (const eng::Animator* a : animators()) EXPECT_EQ(a->getInteger("death_id"), expected);
    }
}

TEST_F(CameraGang, DamageShowsForSevenTenthsOfASecondFromOneSharedHit) {
    orbit->SetDamage();
    const float h = animators()[0]->getFloat("hit_angle");
    EXPECT_GE(h, -1);
    EXPECT_LE(h, 1);
    for (const eng::Animator* a : animators()) EXPECT_EQ(a->getFloat("hit_angle"), h) << "one draw for all";
    step(40);   // 0.67 s
    EXPECT_TRUE(orbit->damage);
    for (const eng::Animator* a : animators()) EXPECT_EQ(a->getLayerWeight(2), 1);
    // This makes 43 frames or 0.717 s, just past the 0.7 s at which the layer drops back to 0; the
    // check before it, at 40 frames, lies just short of it.
    step(3);
    EXPECT_FALSE(orbit->damage);
    for (const eng::Animator* a : animators()) EXPECT_EQ(a->getLayerWeight(2), 0);
}

} // namespace
