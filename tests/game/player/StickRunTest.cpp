/*
 * Plays a timed input script into the shipped game and reads the reported input state three times:
 * before the touch, while the finger is held and after the lift. All three readings advance one
 * running game, so they are taken in time order.
 */
#include <gtest/gtest.h>

#include "tests/app/ShippedGame.hpp"

namespace {

// The game as shipped, driven by an input script: a finger goes down in the stick's area, slides 100
// pixels up and is lifted.
TEST(StickRun, AFingerDraggedUpMovesUpWhileDownAndStopsWhenLifted) {
    ShippedGame game;
    game.setScript(R"({"t": 0.5, "finger": 0, "phase": "down", "x": 360, "y": 1000}
{"t": 0.6, "finger": 0, "phase": "move", "x": 360, "y": 950}
{"t": 0.7, "finger": 0, "phase": "move", "x": 360, "y": 900}
{"t": 2.0, "finger": 0, "phase": "up", "x": 360, "y": 900}
)");
    ASSERT_TRUE(game.start()) << game.error();
    auto runUntil = [&](double t) { return game.runUntil(t)["input"]; };

    const auto before = runUntil(0.4);
    EXPECT_EQ(before["move"], nlohmann::json::array({0.0, 0.0}));
    EXPECT_EQ(before["stick"]["ringShown"], false);

    // 1.0 s falls after the last slide at 0.7 s and before the lift at 2.0 s. Screen y drops from
    // 1000 to 900, which counts as positive move.
    const auto down = runUntil(1.0);
    EXPECT_EQ(down["fingers"], 1);
    EXPECT_EQ(down["isTouched"], true);
    EXPECT_EQ(down["stick"]["ringShown"], true);
    EXPECT_NEAR(down["move"][0].get<double>(), 0, 1e-4);
    EXPECT_NEAR(down["move"][1].get<double>(), 0.5, 1e-4) << "100 px of a range of 200, upward";

    const auto after = runUntil(2.5);
    EXPECT_EQ(after["fingers"], 0);
    EXPECT_EQ(after["isTouched"], false);
    EXPECT_EQ(after["stick"]["ringShown"], false);
    EXPECT_EQ(after["move"], nlohmann::json::array({0.0, 0.0}));
}

} // namespace
