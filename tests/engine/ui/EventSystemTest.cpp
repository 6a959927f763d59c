#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"

namespace {

std::vector<std::string>& heard() {
    static std::vector<std::string> lines;
    return lines;
}

// Writes every pointer event it hears as "<object> <event>".
class TestPointerProbe : public eng::Component,
                         public eng::PointerDownHandler,
                         public eng::PointerUpHandler,
                         public eng::PointerClickHandler,
                         public eng::DragHandler {
public:
    void onPointerDown(const eng::PointerEvent&) override { note("down"); }
    void onPointerUp(const eng::PointerEvent&) override { note("up"); }
    void onPointerClick(const eng::PointerEvent&) override { note("click"); }
    void onBeginDrag(const eng::PointerEvent&) override { note("begin"); }
    void onDrag(const eng::PointerEvent& e) override {
        note("drag " + std::to_string(int(e.delta.x)) + "," + std::to_string(int(e.delta.y)));
    }
    void onEndDrag(const eng::PointerEvent&) override { note("end"); }

private:
    void note(const std::string& s) { heard().push_back(gameObject().name() + " " + s); }
};

// Counts its clicks, for buttons' scene events.
class TestClickSink : public eng::Component {
public:
    int clicks = 0;
    void Clicked() { ++clicks; }
};

} // namespace

GETAWAY_COMPONENT(TestPointerProbe);
GETAWAY_COMPONENT(TestClickSink, op("Clicked", &TestClickSink::Clicked));

namespace {

// Two canvases on a 720 x 1280 screen. Screen points below are top-left pixels (as fingers give
// them); a widget at UI y = Y is at screen y = 1280 - Y.
//   Back (order 0): Under, a full-screen probe; Left and Right, overlapping probes (Right later, so on
//                   top) at the middle; Ghost over them with raycastTarget off; Pass, a probe in a
//                   group that lets the pointer through; Zero, scaled to nothing.
//   Front (order 1, listed first): Top, a small probe at the top-left corner, and a button.
const char* kScene = R"({"objects": [
  {"name": "Front", "components": [
    {"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 1}}], "children": [
    {"name": "Top", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [100, 100]}},
      {"type": "Image"}, {"type": "TestPointerProbe"}]},
    {"name": "Locked", "components": [{"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [200, 200]}},
      {"type": "CanvasGroup", "fields": {"interactable": false}}], "children": [
      {"name": "Button", "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": [100, 100]}},
        {"type": "Image"}, {"type": "Button", "fields": {"onClick": [{"ref": "Sink", "call": "Clicked"}]}}],
        "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "fields": {"text": "Go"}}]}]}]}]},
  {"name": "Back", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Under", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Image", "fields": {"color": [1, 1, 1, 0]}}, {"type": "TestPointerProbe"}]},
    {"name": "Left", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [-50, 0], "sizeDelta": [200, 200]}},
      {"type": "Image"}, {"type": "TestPointerProbe"}]},
    {"name": "Right", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [50, 0], "sizeDelta": [200, 200]}},
      {"type": "Image"}, {"type": "TestPointerProbe"}]},
    {"name": "Ghost", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [400, 400]}},
      {"type": "Image", "fields": {"raycastTarget": false}}]},
    {"name": "Pass", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, -400], "sizeDelta": [200, 200]}},
      {"type": "CanvasGroup", "fields": {"blocksRaycasts": false}}, {"type": "Image"}, {"type": "TestPointerProbe"}]},
    {"name": "Zero", "transform": {"scale": [0, 0, 0]}, "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, 400], "sizeDelta": [200, 200]}},
      {"type": "Image"}, {"type": "TestPointerProbe"}]}]},
  {"name": "Sink", "components": [{"type": "TestClickSink"}]}
]})";

class EventSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        heard().clear();
        content_ = eng::Content::fromFiles({{"scenes/TestUi.json", kScene}});
        w = std::make_unique<eng::World>(eng::WorldConfig{1, content_});
        w->loadSceneNow("TestUi");
        w->frame(1.0f / 60);
        events = &w->service<eng::EventSystem>();
        in = &w->service<eng::Input>();
    }
    void TearDown() override { heard().clear(); }

    std::string hitAt(glm::vec2 screen) {
        eng::Graphic* g = events->raycast({screen.x, 1280 - screen.y});
        return g ? g->gameObject().name() : "nothing";
    }
    void step() { w->frame(1.0f / 60); }

    std::shared_ptr<const eng::Content> content_;
    std::unique_ptr<eng::World> w;
    eng::EventSystem* events = nullptr;
    eng::Input* in = nullptr;
};

TEST_F(EventSystemTest, HitsTheTopmostGraphicThatTakesThePointer) {
    struct Case {
        glm::vec2 at;
        const char* hit;
    };
    const Case cases[] = {
        {{50, 50}, "Top"},            // the front canvas is over the full-screen one
        {{300, 640}, "Left"},         // only Left covers x 210..410 left of Right
        {{360, 640}, "Right"},        // both cover it; Right comes later
        {{160, 640}, "Under"},        // inside Ghost, which lets the pointer through
        {{360, 1040}, "Under"},       // Pass's group lets the pointer through
        {{360, 240}, "Under"},        // Zero is scaled to nothing
        {{620, 100}, "Label"},         // the button's label is on top of the button
    };
    for (const Case& c : cases) EXPECT_EQ(hitAt(c.at), c.hit) << c.at.x << "," << c.at.y;

    w->findObject("Front")->setActive(false);
    EXPECT_EQ(hitAt({50, 50}), "Under") << "an inactive canvas is not hit";
}

TEST_F(EventSystemTest, AFingerPressesDragsAndClicksWhatItWentDownOn) {
    in->fingerDown(3, {360, 640});
    step();
    EXPECT_EQ(events->pressedObject(3), w->findObject("Right"));
    in->fingerMove(3, {370, 630});
    step();
    step();   // standing still: no drag event
    in->fingerMove(3, {380, 630});
    step();
    in->fingerUp(3, {380, 630});
    step();
    EXPECT_EQ(heard(), (std::vector<std::string>{"Right down", "Right begin", "Right drag 10,10", "Right drag 10,0",
                                                 "Right up", "Right click", "Right end"}));
    EXPECT_EQ(events->pressedObject(3), nullptr);

    // Released over another widget: up and end go to the pressed one, and nobody is clicked.
    heard().clear();
    in->fingerDown(0, {300, 640});
    step();
    in->fingerMove(0, {50, 50});
    in->fingerUp(0, {50, 50});
    step();
    EXPECT_EQ(heard(), (std::vector<std::string>{"Left down", "Left up"}));

    // Down and up within one frame is a tap.
    heard().clear();
    in->fingerDown(1, {50, 50});
    in->fingerUp(1, {50, 50});
    step();
    EXPECT_EQ(heard(), (std::vector<std::string>{"Top down", "Top up", "Top click"}));
}

TEST_F(EventSystemTest, TwoFingersActOnTheirOwnWidgets) {
    in->fingerDown(0, {300, 640});
    in->fingerDown(1, {50, 50});
    step();
    in->fingerMove(1, {55, 50});
    in->fingerUp(0, {300, 640});
    step();
    EXPECT_EQ(heard(), (std::vector<std::string>{"Left down", "Top down", "Left up", "Left click", "Top begin",
                                                 "Top drag 5,0"}));
}

TEST_F(EventSystemTest, ButtonsClickOnlyWhenInteractable) {
    auto* sink = w->findObject("Sink")->getComponent<TestClickSink>();
    auto* group = w->findObject("Front")->find("Locked")->getComponent<eng::CanvasGroup>();
    auto* button = w->findObject("Front")->find("Locked/Button")->getComponent<eng::Button>();
    auto tap = [&] {
        in->fingerDown(0, {620, 100});
        step();
        const bool pressed = button->isPressed();
        in->fingerUp(0, {620, 100});
        step();
        return pressed;
    };
    EXPECT_TRUE(tap()) << "a press through the label reaches the button";
    EXPECT_EQ(sink->clicks, 0) << "the group above the button is not interactable";
    group->interactable = true;
    tap();
    EXPECT_EQ(sink->clicks, 1);
    button->interactable = false;
    tap();
    EXPECT_EQ(sink->clicks, 1);
}

TEST_F(EventSystemTest, PointerOverElementFollowsTheFingers) {
    EXPECT_FALSE(events->isPointerOverElement()) << "no finger";
    w->findObject("Back")->find("Under")->setActive(false);
    in->fingerDown(0, {160, 900});   // over nothing once Under is gone
    step();
    EXPECT_FALSE(events->isPointerOverElement());
    in->fingerDown(1, {360, 640});
    step();
    EXPECT_TRUE(events->isPointerOverElement());
    EXPECT_TRUE(events->isPointerOverElement(1));
    EXPECT_FALSE(events->isPointerOverElement(0));
    EXPECT_FALSE(events->isPointerOverElement(7));
}

} // namespace
