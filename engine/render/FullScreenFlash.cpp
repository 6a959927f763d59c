/*
 * Keeps the age of one flash and derives its opacity from that age on request.
 */
#include "engine/render/FullScreenFlash.hpp"

#include <algorithm>

#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"

namespace eng {

void FullScreenFlash::play() {
    playing_ = true;
    // Playing again during a flash restarts the fade at full strength.
    age_ = 0;
}

float FullScreenFlash::opacity() const {
    if (!playing_ || duration <= 0) return 0;
    // With color.a 0.45 and duration 0.3, an age of 0.1 gives 0.45 * 2/3 = 0.3.
    return color.a * std::clamp(1 - age_ / duration, 0.0f, 1.0f);
}

void FullScreenFlash::onFrame() {
    if (!playing_) return;
    age_ += world().time().unscaledDeltaTime;
    if (age_ >= duration) playing_ = false;
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::FullScreenFlash, "FullScreenFlash",
    field("color", &eng::FullScreenFlash::color),
    field("duration", &eng::FullScreenFlash::duration, range(0.01, 3600)),
    op("Play", &eng::FullScreenFlash::play));
