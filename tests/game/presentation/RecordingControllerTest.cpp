/*
 * Drives a RecordingController through simulated keys, mouse and fingers in a small world built
 * from JSON, and checks what that does to the scene's objects, camera, effects, hand and end card.
 * Every test starts from the scene that SetUp builds, and a test that needs other settings builds
 * it again with patched fields, which replaces the world and its input service. Input is queued
 * first and takes effect in a stepped frame, so each check follows a step. Frames last 1/60 s, so
 * the step counts in the tests stand for times measured against the tool's timers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/input/Input.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/presentation/RecordingController.hpp"
#include "tests/GlmExpect.hpp"

namespace {

// A 720 x 1280 screen: the tool with its keys, two objects it hides, the main camera it moves,
// three effects, the hand and the end card on a canvas, and a button in the top-left corner.
const char* kScene = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "GameManager", "fields": {"isCapturing": true}}]},
  {"name": "Input", "components": [{"type": "InputManager"}]},
  {"name": "Sign"}, {"name": "Panel"},
  {"name": "Camera", "transform": {"position": [0, 10, -8], "rotation": [50, 0, 0]},
   "components": [{"type": "Camera"}]},
  {"name": "Capture", "components": [{"type": "RecordingController", "fields": {
      "gameobjectsToHide": [{"ref": "Sign"}, {"ref": "Panel"}], "hideTimer": 2,
      "hidingButton": "H", "showHidingButton": "J",
      "cameraPositionTarget": [0, 2, 5], "cameraRotationTarget": [10, 350, 0], "cameraTransitionTimer": 1,
      "cameraTransitionButton": "C",
      "isHandUsed": true, "getHandTutorial": "AlwaysVisible", "handImage": {"ref": "Capture/Canvas/Hand"}, "handScaling": 0.5,
      "endImage": {"ref": "Capture/Canvas/EndCard"}, "endTimer": 0.5, "endButton": "K",
      "particleSystemButton1": "7", "particleSystemButton2": "8", "particleSystemButton3": "9",
      "particleSystem1": {"ref": "Capture/Effect 1"}, "particleSystem2": {"ref": "Capture/Effect 2"},
      "particleSystem3": {"ref": "Capture/Effect 3"}}}],
   "children": [
    {"name": "Effect 1", "components": [{"type": "ParticleEffect", "fields": {"kind": "Confetti", "playOnAwake": false}}]},
    {"name": "Effect 2", "components": [{"type": "ParticleEffect", "fields": {"kind": "CashBurst", "playOnAwake": false}}]},
    {"name": "Effect 3", "components": [{"type": "ParticleEffect", "fields": {"kind": "Fire", "playOnAwake": false}}]},
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "CanvasScaler"}], "children": [
      {"name": "Corner", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [100, 100]}},
        {"type": "Image"}, {"type": "Button"}]},
      {"name": "EndCard", "transform": {"scale": [0, 0, 0]}, "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"raycastTarget": false}}]},
      {"name": "Hand", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0]}},
        {"type": "Image", "fields": {"sprite": "Hand", "raycastTarget": false}}]}]}]}
]})";

class RecordingControllerTest : public ::testing::Test {
public:
    // Builds the scene with `fields` merged over the tool's and `switchedOn` as GameManager.isCapturing.
    void make(const nlohmann::json& fields = nlohmann::json::object(), bool switchedOn = true) {
        // The old world must go first: the assignment below destroys it only after the new one is
        // built, so two worlds would otherwise exist at once. From here until the end of the
        // method, the input pointer of an earlier build is stale.
        w.reset();
        nlohmann::json scene = nlohmann::json::parse(kScene);
        // Index 0 is GameManager and, below, index 5 is Capture, by their order in kScene;
        // reordering the objects there means changing these numbers.
        scene["objects"][0]["components"][0]["fields"]["isCapturing"] = switchedOn;
        // A merge patch replaces the named fields and keeps the rest; an array is replaced whole,
        // and a null removes its field.
        scene["objects"][5]["components"][0]["fields"].merge_patch(fields);
        content_ = eng::Content::fromFiles({{"scenes/Test.json", scene.dump()}});
        w = std::make_unique<eng::World>(eng::WorldConfig{1, content_});
        w->loadSceneNow("Test");
        // One frame runs before the test continues, so NotVisibleHandIsHidden can check the hand
        // straight after the build.
        step();
        in = &w->service<eng::Input>();
    }
    void SetUp() override { make(); }

    // Time advances by a fixed 1/60 s per frame, whatever the real clock does: 30 frames are half
    // a second.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) w->frame(1.0f / 60);
    }
    // The key goes up only after the frame, so that frame sees it held. This frame already counts
    // towards any timer the key starts.
    void press(const std::string& key) {
        in->keyDown(key);
        step();
        in->keyUp(key);
    }
    // The first path segment is looked up among the world's roots and the rest below that root;
    // with no slash the root itself is returned. The path must exist, because the result is
    // dereferenced unchecked.
    eng::GameObject& object(const char* path) const {
        const std::string p = path;
        const auto slash = p.find('/');
        eng::GameObject* root = nullptr;
        for (eng::GameObject* r : w->roots())
            if (r->name() == p.substr(0, slash)) root = r;
        return slash == std::string::npos ? *root : *root->find(p.substr(slash + 1));
    }
    RecordingController& tool() const { return *object("Capture").getComponent<RecordingController>(); }
    eng::Transform& camera() const { return object("Camera").transform(); }
    eng::GameObject& hand() const { return object("Capture/Canvas/Hand"); }
    glm::vec2 handPosition() const { return glm::vec2(hand().getComponent<eng::RectTransform>()->position()); }
    float endCardScale() const { return object("Capture/Canvas/EndCard").transform().localScale().x; }
    // Screen points (top-left, y down) as UI points on this 720 x 1280 screen.
    static glm::vec2 ui(glm::vec2 screen) { return {screen.x, 1280 - screen.y}; }

    // Declared before the world, so it is destroyed after it.
    std::shared_ptr<const eng::Content> content_;
    std::unique_ptr<eng::World> w;
    // Not owned: it belongs to the current world and is fetched again by each make.
    eng::Input* in = nullptr;
};

TEST_F(RecordingControllerTest, HideKeyHidesAndShowKeyShowsForTheHideTimer) {
    press("H");
    EXPECT_FALSE(object("Sign").activeSelf());
    EXPECT_FALSE(object("Panel").activeSelf());

    press("J");
    EXPECT_TRUE(object("Sign").activeSelf());
    EXPECT_TRUE(object("Panel").activeSelf());
    // With the frame inside press this makes 111 frames, 1.85 s; the 12 after it reach 123 frames,
    // 2.05 s, just past the timer.
    step(110);   // 1.85 s of the 2
    EXPECT_TRUE(object("Sign").activeSelf());
    step(12);
    EXPECT_FALSE(object("Sign").activeSelf()) << "hidden again after hideTimer";
    EXPECT_FALSE(object("Panel").activeSelf());
}

TEST_F(RecordingControllerTest, ShowingTwiceHidesAtTheFirstScheduledHide) {
    press("J");
    step(60);
    press("J");
    step(55);   // 1.93 s after the first show
    EXPECT_TRUE(object("Sign").activeSelf());
    // This passes 2 s from the first show but stays far from the 3 s or so at which a timer
    // restarted by the second show would end.
    step(10);
    EXPECT_FALSE(object("Sign").activeSelf()) << "the first show's hide is not put off by the second";
}

TEST_F(RecordingControllerTest, CameraKeyMovesTheMainCameraToItsPoseTurningTheShortWay) {
    press("C");
    // Together with the frame in press, 30 frames: 0.5 s of the one-second move.
    step(29);   // half of the second
    const glm::vec3 halfway = camera().localEulerAngles();
    EXPECT_GT(halfway.y, 340.0f) << "from 0 to 350 it turns back through 355, not forward through 175";
    // The height goes from 10 to 2, so a value above 2.5 shows the move is still under way.
    EXPECT_GT(camera().localPosition().y, 2.5f);
    step(32);
    expectNear(camera().localPosition(), {0, 2, 5}, 1e-3f);
    expectNear(camera().localEulerAngles(), {10, 350, 0}, 0.05f);
}

TEST_F(RecordingControllerTest, EndKeyGrowsTheCardToFullSizeThenShrinksItToNothing) {
    press("K");
    // The card starts at scale zero. Frame 15 is 0.25 s, midway through growing; the later checks
    // fall at frames 30, 45 and 61, which are full size, midway through shrinking, and just past
    // the end.
    step(14);
    EXPECT_GT(endCardScale(), 0.3f);
    EXPECT_LT(endCardScale(), 1.0f);
    step(15);   // 0.5 s
    EXPECT_NEAR(endCardScale(), 1.0f, 0.02f);
    step(15);
    EXPECT_LT(endCardScale(), 0.7f);
    step(16);   // 1 s
    EXPECT_NEAR(endCardScale(), 0.0f, 1e-4f);
}

TEST_F(RecordingControllerTest, EachEffectKeyPlaysItsOwnEffect) {
    const char* keys[] = {"7", "8", "9"};
    const char* effects[] = {"Capture/Effect 1", "Capture/Effect 2", "Capture/Effect 3"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(keys[k]);
        press(keys[k]);
        // Play counts add up over the loop: after the second key they are 1, 1, 0, which also
        // shows that this key did not replay the first effect. They start at zero because
        // playOnAwake is off.
        for (int e = 0; e < 3; ++e)
            EXPECT_EQ(object(effects[e]).getComponent<eng::ParticleEffect>()->playCount(), e <= k ? 1u : 0u) << effects[e];
    }
}

TEST_F(RecordingControllerTest, SwitchedOffTheToolIsGoneAndItsKeysDoNothing) {
    make(nlohmann::json::object(), false);
    EXPECT_FALSE(object("Capture").activeSelf()) << "nor is its hand drawn";
    const glm::vec3 before = camera().localPosition();
    for (const char* key : {"H", "C", "K", "7"}) press(key);
    // Longer than the one-second camera move, so a move started by the key would show in the
    // position below.
    step(70);
    EXPECT_TRUE(object("Sign").activeSelf());
    expectNear(camera().localPosition(), before);
}

TEST_F(RecordingControllerTest, AlwaysVisibleHandFollowsTheMouseAndTakesItsPressedScale) {
    in->mouseMove({100, 200});
    step();
    // Screen point (100, 200) is UI point (100, 1080), since y is flipped on the 1280-high screen.
    EXPECT_EQ(handPosition(), ui({100, 200})) << "follows the mouse with no finger down";

    in->fingerDown(0, {400, 700});
    // Finger and mouse are sent separately: the finger brings the press scale, while the mouse
    // position places the hand.
    in->mouseMove({400, 700});
    // The scale is checked after 8 frames, about 0.13 s, by which time it has settled.
    step(8);
    EXPECT_NEAR(hand().transform().localScale().x, 0.5f, 1e-4f) << "handScaling once pressed";
    EXPECT_EQ(handPosition(), ui({400, 700}));
    in->fingerUp(0, {400, 700});
    step(8);
    EXPECT_NEAR(hand().transform().localScale().x, 1.0f, 1e-4f);

    in->fingerDown(0, {50, 50});   // on the button: no phase, so no press scale
    step(8);
    EXPECT_NEAR(hand().transform().localScale().x, 1.0f, 1e-4f);
    EXPECT_TRUE(hand().activeSelf()) << "its visibility is never changed";
}

TEST_F(RecordingControllerTest, OnClickHandShowsUnderFingerZeroUntilItLifts) {
    make({{"getHandTutorial", "OnClick"}});
    in->fingerDown(0, {300, 600});
    step();
    EXPECT_TRUE(hand().activeSelf());
    EXPECT_EQ(handPosition(), ui({300, 600}));
    in->fingerMove(0, {320, 650});
    step();
    EXPECT_EQ(handPosition(), ui({320, 650}));
    step();   // stationary
    EXPECT_EQ(handPosition(), ui({320, 650}));
    in->fingerUp(0, {320, 650});
    step();
    EXPECT_FALSE(hand().activeSelf());

    in->fingerDown(0, {50, 50});   // begins on the button
    step(2);
    EXPECT_FALSE(hand().activeSelf()) << "a touch on a widget leaves the hand as it was";
    // The hand keeps the place of the earlier touch, so the touch on the button neither showed nor
    // moved it.
    EXPECT_EQ(handPosition(), ui({320, 650}));
}

TEST_F(RecordingControllerTest, NotVisibleHandIsHiddenAndAnUnusedHandIsLeftAlone) {
    make({{"getHandTutorial", "NotVisible"}});
    EXPECT_FALSE(hand().activeSelf());

    make({{"isHandUsed", false}});
    in->mouseMove({100, 200});
    // The mouse moves as in the AlwaysVisible test, so a hand still being driven would land on
    // that point.
    step();
    EXPECT_TRUE(hand().activeSelf());
    EXPECT_NE(handPosition(), ui({100, 200}));
}

} // namespace
