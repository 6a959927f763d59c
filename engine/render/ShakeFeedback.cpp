/*
 * Starts a position shake on the target, or on its own transform when no target is set.
 */
#include "engine/render/ShakeFeedback.hpp"

#include "engine/scene/Codec.hpp"
#include "engine/tween/Tweens.hpp"

namespace eng {

void ShakeFeedback::play() {
    Transform& t = target ? *target : transform();
    Tweens& tweens = world().service<Tweens>();
    // Must come before the new shake, which would otherwise take a displaced position as its start
    // and return there at the end.
    tweens.killTweensOf(t, true);
    tweens.shakePosition(t, duration, strength, vibrato, fadeOut);
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::ShakeFeedback, "ShakeFeedback",
    field("target", &eng::ShakeFeedback::target),
    field("duration", &eng::ShakeFeedback::duration, range(0, 3600)),
    field("strength", &eng::ShakeFeedback::strength, range(0, 1000)),
    field("vibrato", &eng::ShakeFeedback::vibrato, range(0, 1000)),
    field("fadeOut", &eng::ShakeFeedback::fadeOut),
    op("Play", &eng::ShakeFeedback::play));
