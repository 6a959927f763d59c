/*
 * Follows a finger from the input service to the Move action: fingers are fed in as screen pixels,
 * a world frame lets the components react, then the action, the stick's rectangles and the
 * player's touch flag are read. The fixture builds a small world of its own for each test. The
 * game's components are reached through static instances, so one world has to be gone before the
 * next is built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/input/Input.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/player/InputManager.hpp"
#include "game/player/OnScreenStickCustom.hpp"
#include "game/player/PlayerController.hpp"
#include "game/state/GameManager.hpp"

namespace {

// Looked up in the world's log, so it has to match the logged wording, odd grammar included.
const char* kNoPhaseLine = "Error: There is no active fingers for you to get the phase";

// A 720 x 1280 screen. The stick's area covers the lower two thirds (UI y 0..853), its pivot rests at
// UI (360, 256), which is screen (360, 1024); a button sits in the top-left corner.
const char* kScene = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "GameManager", "fields": {"gameInputEnabled": true}}]},
  {"name": "Boss", "components": [{"type": "PlayerController", "fields": {"controlType": "Joystick"}}]},
  {"name": "Input", "components": [{"type": "InputManager"},
    {"type": "InputActionSet", "fields": {"actions": [{"name": "Move", "bindings": ["<Gamepad>/leftStick"]}]}}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "CanvasScaler"}], "children": [
    {"name": "Corner", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [100, 100]}},
      {"type": "Image"}]},
    {"name": "Ring", "transform": {"scale": [0, 0, 0]}, "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 256], "sizeDelta": [300, 300]}},
      {"type": "Image", "fields": {"sprite": "Ring", "raycastTarget": false}}]},
    {"name": "Stick", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0.3], "anchoredPosition": [0, 256], "sizeDelta": [0, 853.33]}},
      {"type": "Image", "fields": {"color": [1, 1, 1, 0]}},
      {"type": "OnScreenStickCustom", "fields": {"stickControlPath": "<Gamepad>/leftStick", "movementRange": 200,
        "handle": {"ref": "Canvas/Stick/Knob"}, "joystickBackgroundRect": {"ref": "Canvas/Ring"}}}], "children": [
      {"name": "Knob", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.3], "anchorMax": [0.5, 0.3], "sizeDelta": [120, 120]}},
        {"type": "Image", "fields": {"sprite": "Circle", "raycastTarget": false}}]}]}]}
]})";

// Owns the world and keeps raw pointers into it, which go stale as soon as w is reset. SetUp
// renews them all, so a test may call it again to start over.
class TouchInput : public ::testing::Test {
public:
    void SetUp() override {
        w.reset();   // the singletons of the last world go first
        content_ = eng::Content::fromFiles({{"scenes/TestStick.json", kScene}});
        // Without the reset above, the new world would be built first and the old one destroyed
        // only by this assignment.
        w = std::make_unique<eng::World>(eng::WorldConfig{1, content_});
        w->loadSceneNow("TestStick");
        step();
        in = &w->service<eng::Input>();
        stick = w->findObject("Canvas")->find("Stick")->getComponent<eng::RectTransform>();
        knob = w->findObject("Canvas")->find("Stick/Knob")->getComponent<eng::RectTransform>();
        ring = w->findObject("Canvas")->find("Ring")->getComponent<eng::RectTransform>();
    }
    void step() { w->frame(1.0f / 60); }
    glm::vec2 move() const { return in->readAction("Move"); }
    InputManager& manager() { return *InputManager::instance; }

    // Declared before w, so it is destroyed after it.
    std::shared_ptr<const eng::Content> content_;
    std::unique_ptr<eng::World> w;
    eng::Input* in = nullptr;
    eng::RectTransform *stick = nullptr, *knob = nullptr, *ring = nullptr;
};

// Compares each axis on its own within 0.001: pixels for positions, fractions of the range for
// move().
void expectNear(glm::vec2 a, glm::vec2 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

// None is the answer both for no finger and for a finger that does not count. The log keeps its
// lines, so the absence of the error is checked before the first finger goes down.
TEST_F(TouchInput, FingerPhasesCountsAndTheirFailures) {
    ASSERT_NE(InputManager::instance, nullptr);
    EXPECT_EQ(manager().GetFingersCount(), 0);
    EXPECT_EQ(manager().GetFingerPhase(0, true), eng::TouchPhase::None);
    EXPECT_EQ(manager().GetFingerPhase(0, false), eng::TouchPhase::None);
    EXPECT_FALSE(w->log().contains(kNoPhaseLine)) << "no finger at all is not an error";

    // Screen pixels run from the top left, so this is the middle of the 100 x 100 corner button.
    in->fingerDown(0, {50, 50});   // on the corner widget
    step();
    EXPECT_EQ(manager().GetFingersCount(), 1);
    EXPECT_EQ(manager().GetFingerPhase(0, false), eng::TouchPhase::None) << "over a widget";
    EXPECT_EQ(manager().GetFingerPhase(0, true), eng::TouchPhase::Began);
    EXPECT_EQ(manager().GetActiveFingerCurrentTouchProperty(0).startPosition, glm::vec2(50, 50));
    EXPECT_EQ(manager().GetFingerPhase(1, true), eng::TouchPhase::None);
    EXPECT_TRUE(w->log().contains(kNoPhaseLine));
    // Began lasts one frame; a finger that has not moved since then reads as Stationary.
    step();
    EXPECT_EQ(manager().GetFingerPhase(0, true), eng::TouchPhase::Stationary);

    // The finger stays down throughout, so it is counted again once tracking is back, with no step
    // in between.
    manager().setEnabled(false);
    EXPECT_FALSE(in->fingerTracking());
    EXPECT_EQ(manager().GetFingersCount(), 0) << "tracking is off while the manager is disabled";
    manager().setEnabled(true);
    EXPECT_EQ(manager().GetFingersCount(), 1);
}

TEST_F(TouchInput, TheStickJumpsToTheTouchAndPublishesTheSlide) {
    EXPECT_EQ(move(), glm::vec2(0)) << "(0, 0) before the first touch";
    // UI y is 1280 minus screen y: 1280 - 900 = 380. That is below 853, so the touch lands in the
    // stick's area.
    in->fingerDown(0, {200, 900});   // UI (200, 380)
    step();
    EXPECT_TRUE(PlayerController::instance->isTouched);
    EXPECT_EQ(ring->localScale(), glm::vec3(1));
    expectNear(glm::vec2(ring->position()), {200, 380}, "the ring is where the finger went down");
    expectNear(glm::vec2(stick->position()), {200, 380}, "and so is the stick");
    expectNear(move(), {0, 0}, "no slide yet");

    in->fingerMove(0, {200, 800});   // 100 px up: half the range
    step();
    expectNear(move(), {0, 0.5f}, "half the range straight up");
    expectNear(knob->anchoredPosition, {0, 100}, "the knob follows the finger");
    expectNear(glm::vec2(stick->position()), {200, 380}, "the stick stays where the touch began");

    // In UI terms the slide is (300, -400), 500 long. Its direction (0.6, -0.8) is kept and its
    // length cut to the range of 200, giving (120, -160). Screen y 1300 is past the bottom edge,
    // so the stick has to follow a finger that has left its area.
    in->fingerMove(0, {200 + 300, 900 + 400});   // 500 px down and right: far outside the circle
    step();
    EXPECT_NEAR(glm::length(move()), 1, 1e-5f);
    expectNear(move(), {0.6f, -0.8f}, "in the finger's direction");
    expectNear(knob->anchoredPosition, {120, -160}, "on the circle of the range");

    in->fingerUp(0, {500, 1300});
    step();
    EXPECT_EQ(move(), glm::vec2(0));
    EXPECT_FALSE(PlayerController::instance->isTouched);
    EXPECT_EQ(ring->localScale(), glm::vec3(0)) << "the ring hides";
    expectNear(knob->anchoredPosition, {0, 0}, "the knob is back at its start");
    expectNear(stick->anchoredPosition, {0, 256}, "the stick is back at its rest place");
}

// A plain division of the slide (60, 100) by a range of 0 would give infinity, so this range needs
// its own answer: zero for the action and for the knob.
TEST_F(TouchInput, AStickWithNoRangePublishesCentredValues) {
    w->findObject("Canvas")->find("Stick")->getComponent<OnScreenStickCustom>()->movementRange = 0;
    in->fingerDown(0, {200, 900});
    step();
    in->fingerMove(0, {260, 800});
    step();
    EXPECT_EQ(move(), glm::vec2(0)) << "a finger that slides moves nothing";
    expectNear(knob->anchoredPosition, {0, 0}, "the knob stays at its start");
}

// A position past float range (an input script's or a driver's) would make the published value NaN,
// and the boss's position and the camera with it, for good.
TEST_F(TouchInput, TheStickNeverPublishesANonFiniteValue) {
    const float inf = std::numeric_limits<float>::infinity();
    // Each place spoils one axis. An infinite slide has infinite length, and infinity divided by
    // infinity is NaN; a NaN slide fails every "greater than" test, so a simple length limit would
    // let it through.
    const glm::vec2 places[] = {{inf, 800}, {200, -inf}, {std::nanf(""), 800}};
    for (const glm::vec2 place : places) {
        SCOPED_TRACE(testing::Message() << place.x << ", " << place.y);
        in->fingerDown(0, {200, 900});
        step();
        in->fingerMove(0, place);
        step();
        EXPECT_TRUE(std::isfinite(move().x) && std::isfinite(move().y)) << move().x << ", " << move().y;
        // Lifted at a finite point, so the next place begins with a fresh touch.
        in->fingerUp(0, {200, 900});
        step();
    }
}

// Each case breaks one condition for the jumping stick: a single finger, game input on, control
// type Joystick. The stick then stays put and the slide is measured from its rest pivot, not from
// the touch point.
TEST_F(TouchInput, WithoutTheJoystickConditionsTheKnobStillFollows) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; the fixture is
        // passed in so that a case can reach its input.
        void (*setUp)(TouchInput&);
    };
    // The second finger lands at UI (360, 1180), above the stick's area, so it raises the finger
    // count without pressing the stick.
    const Case cases[] = {
        {"a second finger", [](TouchInput& t) { t.in->fingerDown(1, {360, 100}); }},
        {"game input off", [](TouchInput&) { GameManager::instance->gameInputEnabled = false; }},
        {"another control type",
         [](TouchInput&) { PlayerController::instance->controlType = VariablesExtensions::ControlType::Drag; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases change shared instances, so each needs a new world; the first pass replaces
        // the one the framework has just set up.
        SetUp();
        c.setUp(*this);
        in->fingerDown(0, {400, 1000});   // UI (400, 280): (40, 24) from the stick's rest pivot
        step();
        // With no slide made, the offset from the rest pivot already counts: 40 / 200 = 0.2 and 24
        // / 200 = 0.12.
        expectNear(move(), {0.2f, 0.12f}, "pointer-down publishes at once");
        EXPECT_TRUE(PlayerController::instance->isTouched);
        EXPECT_EQ(ring->localScale(), glm::vec3(0)) << "no ring";
        expectNear(stick->anchoredPosition, {0, 256}, "the stick stays at rest");
        expectNear(knob->anchoredPosition, {40, 24}, "the knob follows");
        in->fingerUp(0, {400, 1000});
        // In the last two cases finger 1 was never down, and its lift must not disturb the result.
        in->fingerUp(1, {360, 100});
        step();
        EXPECT_EQ(move(), glm::vec2(0));
    }
}

} // namespace
