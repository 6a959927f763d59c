/*
 * Exercises clips, progress bars, sliders and the draw list on scenes loaded from JSON text, so
 * field parsing and object references are covered along with the widgets. The fixture loads a
 * scene and runs one frame; a test then calls a widget, advances the world by chosen times and
 * reads the result from the neighbouring image, group or rectangle. The draw list tests look at
 * the same state from the renderer's side, where group alpha, button dimming and drawing order
 * have been applied.
 */
#include <gtest/gtest.h>

#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/ClipPlayer.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ProgressBar.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/UiDrawList.hpp"

namespace {

// The slider's Fill has a zero sizeDelta and point anchors, so any width it shows comes from the
// Slider. References spell out the path from the root object, as in Canvas/Bar/Area/Fill. The key
// times, ranges and sizes here are the source of the numbers expected below, so change them
// together.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Panel", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
      {"type": "CanvasGroup", "fields": {"alpha": 0.5}},
      {"type": "Image", "fields": {"sprite": "RoundedRect", "color": [1, 0, 0, 1]}},
      {"type": "ClipPlayer", "fields": {"defaultClip": "Pop", "clips": [
        {"name": "Fade", "alpha": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]},
        {"name": "Pop", "scale": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.2, "value": [2, 2, 1]}, {"time": 0.4, "value": [1, 1, 1]}],
                        "position": [{"time": 0, "value": [0, 0]}, {"time": 0.4, "value": [0, 40]}]},
        {"name": "Blink", "loop": true, "alpha": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}]}]}}],
      "children": [
        {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "fields": {"text": "1.2K", "fontSize": 30}}]},
        {"name": "Empty", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "Health", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, -300], "sizeDelta": [200, 20]}},
      {"type": "ProgressBar", "fields": {"bar": {"ref": "Canvas/Health/Fill"}, "duration": 0.4}}], "children": [
      {"name": "Fill", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Image", "fields": {"type": "Filled", "fillMethod": "Horizontal"}}]}]},
    {"name": "Bar", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, 300], "sizeDelta": [400, 20]}},
      {"type": "Slider", "fields": {"minValue": 0, "maxValue": 100, "value": 25, "fillRect": {"ref": "Canvas/Bar/Area/Fill"}}}], "children": [
      {"name": "Area", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}], "children": [
        {"name": "Fill", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [0, 0]}}, {"type": "Image"}]}]}]}]}
]})";

struct Widgets : ::testing::Test {
    void SetUp() override {
        content = eng::Content::fromFiles({{"scenes/TestWidgets.json", kScene}});
        w = std::make_unique<eng::World>(eng::WorldConfig{1, content});
        w->loadSceneNow("TestWidgets");
        // Lets the widgets settle before a test looks at them. These 0.1 s don't count towards any
        // clip, since none has been started yet.
        w->frame(0.1f);
    }
    // Paths start below Canvas, so "Health/Fill" here is what the scene's references call
    // Canvas/Health/Fill.
    eng::GameObject* find(const char* path) { return w->findObject("Canvas")->find(path); }

    std::shared_ptr<const eng::Content> content;
    std::unique_ptr<eng::World> w;
};

TEST_F(Widgets, ClipPlayerSamplesItsTracksAndHoldsTheEnd) {
    auto* clips = find("Panel")->getComponent<eng::ClipPlayer>();
    auto* rect = find("Panel")->getComponent<eng::RectTransform>();
    auto* group = find("Panel")->getComponent<eng::CanvasGroup>();
    EXPECT_FALSE(clips->isPlaying()) << "nothing plays unless asked";

    clips->play();   // the default clip
    EXPECT_TRUE(clips->isPlaying("Pop"));
    // Pop scales from 1 to 2 at 0.2 s and back to 1 at 0.4 s. Steps of 0.1 s therefore give 1.5,
    // 2, 1.5 and 1, and the fifth step, past the end, must still show the last key.
    const float scales[] = {1.5f, 2, 1.5f, 1, 1};
    for (float s : scales) {
        w->frame(0.1f);
        EXPECT_NEAR(rect->localScale().x, s, 1e-4f) << "at " << clips->clipTime();
    }
    EXPECT_FALSE(clips->isPlaying()) << "a clip that is not looping ends";
    // The position track ran alongside the scale track and also stays at its last key, 40 units
    // up.
    EXPECT_NEAR(rect->anchoredPosition.y, 40, 1e-4f);
    EXPECT_EQ(clips->timesPlayed(), 1);

    clips->play("Fade");   // alpha goes to the canvas group on the object
    // Fade falls from 1 to 0 in one second, so a quarter of a second leaves 0.75.
    w->frame(0.25f);
    EXPECT_NEAR(group->alpha, 0.75f, 1e-4f);
    clips->play("Missing");
    EXPECT_TRUE(clips->isPlaying("Fade")) << "an unknown clip changes nothing";

    clips->play("Blink");
    w->frame(0.4f);
    w->frame(0.2f);   // 0.6 s: one loop and 0.1 s into the next
    EXPECT_TRUE(clips->isPlaying("Blink"));
    // Blink is 0.5 s long and rises from 0 to 1, so 0.1 s into the second round gives 0.1 / 0.5 =
    // 0.2. Restarting at zero when the loop wraps, and dropping the overshoot, would give 0.
    EXPECT_NEAR(group->alpha, 0.2f, 1e-4f);
    EXPECT_EQ(clips->lastPlayed(), "Blink");
}

TEST_F(Widgets, ProgressBarGlidesToItsTargetAndJumpsWhenTold) {
    auto* bar = find("Health")->getComponent<eng::ProgressBar>();
    auto* fill = find("Health/Fill")->getComponent<eng::Image>();
    EXPECT_FLOAT_EQ(fill->fillAmount, 1) << "starts full";
    // The target changes at once, while the image catches up over the 0.4 s set in the scene,
    // which is the two frames of 0.2 s below.
    bar->setTarget(bar->targetFill() - 0.5f);
    EXPECT_FLOAT_EQ(bar->targetFill(), 0.5f);
    w->frame(0.2f);
    // Only a range is checked halfway, so the test doesn't depend on the shape of the glide.
    EXPECT_GT(fill->fillAmount, 0.5f);
    EXPECT_LT(fill->fillAmount, 1.0f);
    w->frame(0.2f);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.5f);
    EXPECT_FALSE(bar->isMoving());

    bar->setTarget(-3);   // clamped
    EXPECT_FLOAT_EQ(bar->targetFill(), 0);
    // Takes effect without a frame and cancels the glide towards 0 that the line above began.
    bar->setFillNow(1);
    EXPECT_FLOAT_EQ(fill->fillAmount, 1);
    EXPECT_FALSE(bar->isMoving());

    // A bar image of any other type shows the fill as its right edge.
    fill->type = eng::Image::Type::Simple;
    // The bar is 200 wide, so a quarter of it is 50. A Simple image doesn't show fillAmount, hence
    // the change to the rectangle itself.
    bar->setFillNow(0.25f);
    EXPECT_NEAR(fill->rectTransform()->screenRect().size().x, 50, 1e-3f);
}

TEST_F(Widgets, SliderFillCoversTheValuesFraction) {
    auto* slider = find("Bar")->getComponent<eng::Slider>();
    auto* fill = find("Bar/Area/Fill")->getComponent<eng::RectTransform>();
    EXPECT_NEAR(fill->screenRect().size().x, 100, 1e-3f) << "25 of 100 from the level data";
    // Beyond the maximum of 100, so the value is clamped and the fill spans the full 400. The
    // rectangle follows at once, with no frame in between.
    slider->setValue(250);
    EXPECT_FLOAT_EQ(slider->value, 100);
    EXPECT_NEAR(fill->screenRect().size().x, 400, 1e-3f);
    // The field bypasses setValue and its clamping, yet the fill drawn from a value below the
    // minimum must have zero width, not a negative one.
    slider->value = -7;   // written directly: the look follows at the end of the frame
    w->frame(0.1f);
    EXPECT_NEAR(fill->screenRect().size().x, 0, 1e-3f);
}

TEST_F(Widgets, DrawListGivesTheRendererEverythingInOrder) {
    // Parents come before their children and siblings in scene order: Panel, its Label, the health
    // fill, the slider fill. Objects without a graphic, such as Health and Area, add no item.
    const auto items = eng::collectUiDrawList(*w);
    ASSERT_EQ(items.size(), 4u) << "the empty text is left out";
    EXPECT_EQ(items[0].object->name(), "Panel");
    EXPECT_EQ(items[0].sprite, "RoundedRect");
    EXPECT_FLOAT_EQ(items[0].color.a, 0.5f) << "the group's alpha";
    // Panel: 200 x 100 at the screen's centre, in top-left pixels.
    EXPECT_EQ(items[0].rect, (eng::UiRect{{260, 590}, {460, 690}}));
    EXPECT_EQ(items[1].kind, eng::UiDrawItem::Kind::Text);
    EXPECT_EQ(items[1].text, "1.2K");
    EXPECT_FLOAT_EQ(items[1].fontSize, 30);
    EXPECT_FLOAT_EQ(items[1].color.a, 0.5f) << "the group's alpha reaches the children";
    // Two objects share the name Fill; the Filled type on the next line marks this one as the
    // health bar's.
    EXPECT_EQ(items[2].object->name(), "Fill");
    EXPECT_EQ(items[2].imageType, eng::Image::Type::Filled);
    EXPECT_EQ(items[3].object->name(), "Fill");
    // The bar's centre is at UI y = 640 + 300 = 940, so its top edge at 950 becomes 1280 - 950 =
    // 330 in top-left pixels. It starts at x = 360 - 200 = 160, and 25 of 100 covers 100 of its
    // 400.
    EXPECT_EQ(items[3].rect, (eng::UiRect{{160, 330}, {260, 350}})) << "a quarter of the slider";
}

} // namespace

// A button switched off is drawn dimmed; its label and an interactable button keep their colours.
TEST(ButtonLook, AButtonSwitchedOffIsDrawnDimmedAndItsLabelIsNot) {
    // On and Off have the same image colour, so a difference between the two drawn colours comes
    // from the interactable flag.
    const char* scene = R"({"objects": [
      {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"name": "On", "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"color": [0.2, 0.8, 0.4, 1]}}, {"type": "Button"}]},
        {"name": "Off", "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"color": [0.2, 0.8, 0.4, 1]}},
                                       {"type": "Button", "fields": {"interactable": false}}], "children": [
          {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "fields": {"text": "BUY"}}]}]}]}]})";
    auto content = eng::Content::fromFiles({{"scenes/Buttons.json", scene}});
    eng::World w(eng::WorldConfig{1, content});
    w.loadSceneNow("Buttons");
    w.frame(0.1f);
    const auto items = eng::collectUiDrawList(w);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].color, (eng::Color{0.2f, 0.8f, 0.4f, 1}));
    // The shade multiplies the image's own green of 0.8. Alpha was 1, so after dimming it equals
    // the constant itself.
    EXPECT_FLOAT_EQ(items[1].color.g, 0.8f * eng::kOffButtonShade);
    EXPECT_FLOAT_EQ(items[1].color.a, eng::kOffButtonAlpha);
    // The label is a child of the dimmed button yet stays full white: the dimming applies to the
    // button's own image and isn't inherited as a group's alpha is.
    EXPECT_EQ(items[2].color, (eng::Color{1, 1, 1, 1})) << "the label";
}
