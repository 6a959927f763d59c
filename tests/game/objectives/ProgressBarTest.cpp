// The placement's progress bar: its text formats, its fill and its line.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.hpp"
#include "tests/game/objectives/ObjectivesWorld.hpp"

using objectives_test::ObjectivesWorld;

// {0} is the value and {1} the maximum, and each occurrence of {0} is replaced. Numbers are cut
// toward zero, not rounded down: 3.7 gives 3 and -1.9 gives -1. With `_useText` off the label
// stays empty.
TEST(ProgressBar, TextFormatsCutTheNumbersToWholeOnes) {
    struct Case { bool useText; bool health; const char* format; float value; float max; const char* shown; };
    for (const Case& c : {Case{true, false, "{0}text", 3.7f, 10, "3text"},
                          Case{true, true, "{0}/{1}", 42.9f, 100, "42/100"},
                          Case{true, true, "Robbing {0} of {1} s, {0}!", 2.2f, 3, "Robbing 2 of 3 s, 2!"},
                          Case{true, false, "{0}", -1.9f, 3, "-1"},
                          Case{false, true, "{0}/{1}", 42.9f, 100, ""}}) {
        ObjectivesWorld w;
        ProgressBar& bar = w.bar();
        bar._useText = c.useText;
        bar._isHealthBar = c.health;
        bar._textFormat = c.format;
        bar.SetProgress(c.value, c.max);
        EXPECT_EQ(w.barText(), c.shown) << c.format;
    }
}

// The fill is value over maximum, so 1 of 4 gives 0.25 and 4.1 of 4 gives 1.025. Resetting writes
// 0 and an empty label rather than "0 of" something.
TEST(ProgressBar, AFilledImageTakesTheFractionAndResetClearsFillAndText) {
    ObjectivesWorld w;
    w.bar().SetProgress(1, 4);
    EXPECT_FLOAT_EQ(w.fill().fillAmount, 0.25f);
    w.bar().SetProgress(4.1f, 4);   // the last frame of a delay may pass its end: not clamped
    EXPECT_GT(w.fill().fillAmount, 1.0f);
    w.bar().ResetValues();
    EXPECT_EQ(w.fill().fillAmount, 0);
    EXPECT_EQ(w.barText(), "");
}

// An image that is not of the filled type is drawn as a line. Its right edge is pulled in by the
// width times the share still missing: at 1 of 4 that is 200 * 0.75, so the offset is -150, and at
// 4 of 4 it is 0.
TEST(ProgressBar, ALineMovesItsRightEdgeByTheMissingShare) {
    ObjectivesWorld w;
    w.fill().type = eng::Image::Type::Simple;
    auto& rect = w.on<eng::RectTransform>("Bar");
    ProgressBar& bar = w.bar();
    bar._width = 200;
    bar.SetProgress(1, 4);
    EXPECT_FLOAT_EQ(rect.offsetMax().x, -150);
    EXPECT_FLOAT_EQ(rect.offsetMax().y, 0);
    bar.SetProgress(4, 4);
    EXPECT_FLOAT_EQ(rect.offsetMax().x, 0);
}

// The maximum is first raised to at least 0 and the value then brought under it, so -3 and 2 both
// end as 0. A changed value is limited the same way, 12 to 10, and the fill is redrawn from the
// limited value: 10 of 10 is 1.
TEST(ProgressBar, TheEditorsChecksKeepValueAndMaximumInRange) {
    ObjectivesWorld w;
    ProgressBar& bar = w.bar();
    bar._maxValue = -3;
    bar._value = 2;
    bar.OnMaxValueChanged();
    EXPECT_EQ(bar._maxValue, 0);
    EXPECT_EQ(bar._value, 0);
    bar._maxValue = 10;
    bar._value = 12;
    bar.OnValueChanged();
    EXPECT_EQ(bar._value, 10);
    EXPECT_FLOAT_EQ(w.fill().fillAmount, 1);
}

TEST(UIElement, ShowAndHideSwitchTheGroupAndListenersHearTheOldState) {
    ObjectivesWorld w;
    Placement& p = w.car();
    EXPECT_TRUE(p.IsShowed);   // every placement starts shown
    std::vector<bool> heard;
    // Reads the flag at the moment of the call. It still holds the old state, so hiding reports
    // true and showing reports false; a listener that wants the new state has to invert it.
    p.addStateChangedListener([&] { heard.push_back(p.IsShowed); });
    p.HideElement();
    const auto& group = w.on<eng::CanvasGroup>("Site/Car");
    EXPECT_EQ(group.alpha, 0);
    EXPECT_FALSE(group.interactable);
    EXPECT_FALSE(group.blocksRaycasts);
    p.ShowElement();
    EXPECT_EQ(group.alpha, 1);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}
