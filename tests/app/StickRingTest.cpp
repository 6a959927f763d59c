/*
 * Plays the shipped game to check that the ring drawn round the stick, the knob's movement range
 * and the change from walking to running all lie at one radius. A first run only measures the
 * layout. The range it finds is written into the input script of a second run, whose boss speed
 * and knob position are then read between the scripted moves.
 */
#include <string>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "app/window/HudRenderer.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/player/OnScreenStickCustom.hpp"
#include "game/player/PlayerController.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

// The ring drawn round the shipped stick marks where running begins: the knob travels to the middle
// of its stroke and no further, a straight drag that stops short of it walks, one that reaches it runs.
TEST(StickRing, RunningBeginsAtTheDrawnRingsEdge) {
    float range = 0;
    {
        // Kept in a block of its own so that this game is gone before the next one is built; only
        // the range outlives it.
        ShippedGame layout;
        ASSERT_TRUE(layout.start()) << layout.error();
        layout.runUntil(0.1);
        const eng::World& w = layout.session().world();
        const auto* stick = w.findObjectOfType<OnScreenStickCustom>();
        const auto* ring = w.findObject("StickRing")->getComponent<eng::RectTransform>();
        ASSERT_TRUE(stick && ring);
        range = stick->movementRange;
        const float drawn = std::min(ring->sizeDelta.x, ring->sizeDelta.y) / 2 * HudRenderer::kRingRadius;
        EXPECT_NEAR(drawn, range, 1) << "the ring's stroke lies where the knob stops";
    }
    // Drags go from the touch at y 1000 towards smaller y: with a range of 100 the moves end at
    // 910, 900 and 800.
    const auto at = [](float dy) { return std::to_string(1000 - dy); };
    ShippedGame game;
    game.setScript(R"({"t": 0.5, "finger": 0, "phase": "down", "x": 360, "y": 1000}
{"t": 0.6, "finger": 0, "phase": "move", "x": 360, "y": )" + at(range - 10) + R"(}
{"t": 1.1, "finger": 0, "phase": "move", "x": 360, "y": )" + at(range) + R"(}
{"t": 1.6, "finger": 0, "phase": "move", "x": 360, "y": )" + at(2 * range) + R"(}
)");
    ASSERT_TRUE(game.start()) << game.error();
    const PlayerController& boss = *PlayerController::instance;
    const eng::RectTransform& knob = *game.session().world().findObject("Knob")->getComponent<eng::RectTransform>();
    const glm::vec2 rest = knob.anchoredPosition;
    // Times must rise from call to call, as the game only runs forward. Each sample comes 0.4 s
    // after a move.
    auto speed = [&](double t) {
        const auto v = game.runUntil(t)["boss"]["velocity"];
        return glm::length(glm::vec2(v[0].get<float>(), v[2].get<float>()));
    };

    // Walking speed grows with the drag: with a range of 100, a drag of 90 gives 0.9 of it.
    EXPECT_NEAR(speed(1.0), boss.WalkingSpeed * (range - 10) / range, 1e-3) << "inside the ring: walking";
    EXPECT_NEAR(speed(1.5), boss.RunningSpeed, 1e-3) << "on the ring: running";
    EXPECT_NEAR(speed(2.0), boss.RunningSpeed, 1e-3);
    EXPECT_NEAR(glm::length(knob.anchoredPosition - rest), range, 1e-3) << "dragged beyond, the knob stays on the ring";
}

} // namespace
