/*
 * Polls two keys each frame and passes them to the route line; with both pressed in one frame,
 * Draw() has the last word.
 */
#include "game/player/DrawAndStopInputs.hpp"

#include "engine/input/Input.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"
#include "game/player/NavmeshPathDraw.hpp"

void DrawAndStopInputs::onFrame() {
    if (!navmeshDraw) return;
    const auto& input = world().service<eng::Input>();
    if (input.getKeyDown("S")) navmeshDraw->Stop();
    if (input.getKeyDown("A")) navmeshDraw->Draw();
}

GETAWAY_COMPONENT(DrawAndStopInputs, field("navmeshDraw", &DrawAndStopInputs::navmeshDraw));
