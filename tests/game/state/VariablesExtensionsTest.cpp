/*
 * Checks the shortening of numbers to text with K, M, B and T, and the haptic feedback that
 * depends on the player's setting. One table of values serves two tests, first with a decimal
 * point and then with the locale's comma. The haptic test swaps in a back end that records what
 * reaches it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/World.hpp"
#include "engine/services/Haptics.hpp"
#include "game/state/VariablesExtensions.hpp"
#include "tests/game/state/CommaLocale.hpp"
#include "tests/game/state/StateWorld.hpp"

namespace {

struct RoundingCase {
    float v;
    const char* text;   // with "." as the separator
};

// From 1000 up, the text has one decimal with halves away from zero, so -4.25e9 reads -4.3B. T is
// the last suffix, so 5e15 becomes 5000.0T. NaN fits no range and gives empty text.
const RoundingCase kRounding[] = {
    {0, "0"},
    {999.4f, "999"},
    {999.6f, "1000"},          // no suffix below 1000, even when the text reaches 1000
    {0.5f, "1"},               // halves away from zero
    {-0.4f, "0"},
    {-999, "-999"},
    {1000, "1.0K"},
    {1500, "1.5K"},
    {1050, "1.1K"},            // 1.05 is 1.04999995 as a float, but seven digits read 1.050000
    {999960, "1000.0K"},       // the range is picked before rounding
    {2500000, "2.5M"},
    {3000000000.0f, "3.0B"},
    {1e12f, "1.0T"},
    {5e15f, "5000.0T"},
    {-1000, "-1.0K"},
    {-2500000, "-2.5M"},
    {-4.25e9f, "-4.3B"},
    {-2e12f, "-2.0T"},
    {NAN, ""},
};

} // namespace

TEST(VariablesExtensions, RoundingFollowsItsRanges) {
    for (const auto& c : kRounding) EXPECT_EQ(VariablesExtensions::Rounding(c.v), c.text) << c.v;
}

TEST(VariablesExtensions, RoundingUsesTheLocalesDecimalSeparator) {
    state_test::CommaLocale comma;
    if (!comma.ok()) GTEST_SKIP() << "no locale with a decimal comma";
    for (const auto& c : kRounding) {
        std::string want = c.text;
        // No text in the table has more than one point, so replacing the first is enough.
        if (auto dot = want.find('.'); dot != std::string::npos) want[dot] = ',';
        EXPECT_EQ(VariablesExtensions::Rounding(c.v), want) << c.v;
    }
}

TEST(VariablesExtensions, HapticFeedbackPlaysOnlyWhileHapticsAreOn) {
    struct Recorder : eng::HapticsBackend {
        std::vector<eng::HapticPreset> played;
        void play(eng::HapticPreset p, const eng::Rumble& r) override {
            EXPECT_GT(r.seconds, 0);
            played.push_back(p);
        }
    };
    state_test::StateWorld s;
    // Ownership is shared, so the test can still read `played` after handing the recorder over.
    auto recorder = std::make_shared<Recorder>();
    s.world->service<eng::Haptics>().setBackend(recorder);
    VariablesExtensions::HapticFeedback(*s.world, eng::HapticPreset::Failure);
    s.gm().HapticButton();   // the settings switch, off
    VariablesExtensions::HapticFeedback(*s.world, eng::HapticPreset::RigidImpact);
    s.gm().HapticButton();
    VariablesExtensions::HapticFeedback(*s.world, eng::HapticPreset::RigidImpact);
    // Three calls were made but two are recorded: the first RigidImpact fell while haptics were
    // off, and it is dropped rather than played later.
    EXPECT_EQ(recorder->played, (std::vector{eng::HapticPreset::Failure, eng::HapticPreset::RigidImpact}));

    s.world->service<eng::Haptics>().setBackend(nullptr);   // no back end: nothing, and no harm
    VariablesExtensions::HapticFeedback(*s.world, eng::HapticPreset::Failure);
}
