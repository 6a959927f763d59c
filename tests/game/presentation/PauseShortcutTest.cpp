#include <gtest/gtest.h>

#include "engine/scene/World.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

// The game as shipped: Escape opens the pause panel and closes it again. While it is open a finger
// already on the stick drags on, but nobody moves; closed, the boss goes on where the finger says.
TEST(PauseShortcut, EscapeOpensAndClosesThePausePanelAndPausedTheStickMovesNobody) {
    ShippedGame game;
    game.setScript(R"({"t": 0.3, "finger": 0, "phase": "down", "x": 360, "y": 1000}
{"t": 0.4, "finger": 0, "phase": "move", "x": 360, "y": 900}
{"t": 1.0, "key": "Escape"}
{"t": 1.5, "finger": 0, "phase": "move", "x": 360, "y": 700}
{"t": 2.0, "key": "Escape"}
)");
    ASSERT_TRUE(game.start()) << game.error();
    const eng::World& world = game.session().world();
    auto pauseShown = [&] {
        const eng::GameObject* panel = world.findObject("Pause");
        return panel && panel->activeInHierarchy();
    };
    auto z = [](const nlohmann::json& report) { return report["boss"]["position"][2].get<double>(); };

    const auto walking = game.runUntil(0.9);
    EXPECT_FALSE(pauseShown());
    EXPECT_GT(z(walking), -21 + 0.5) << "the boss walks up before the pause";

    const auto paused = game.runUntil(1.1);
    EXPECT_TRUE(pauseShown());
    EXPECT_FALSE(paused["game"]["gameInputEnabled"].get<bool>());
    const auto stillPaused = game.runUntil(1.9);
    EXPECT_TRUE(pauseShown());
    EXPECT_NEAR(stillPaused["input"]["move"][1].get<double>(), 1, 1e-4) << "the stick follows the finger";
    EXPECT_EQ(z(stillPaused), z(paused)) << "but moves nobody";

    const auto resumed = game.runUntil(2.5);
    EXPECT_FALSE(pauseShown());
    EXPECT_TRUE(resumed["game"]["gameInputEnabled"].get<bool>());
    EXPECT_GT(z(resumed), z(paused) + 1);
}

} // namespace
