/*
 * Counts frames down to invoke a scene event set by level data.
 */
#include "engine/scene/RepeatingEvent.hpp"

#include "engine/scene/Codec.hpp"

namespace eng {

void RepeatingEvent::onFrame() {
    // From 0 the first call fires; from 30, 29 calls return first.
    if (--wait_ > 0) return;
    wait_ = everyFrames;
    onRepeat.invoke();
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::RepeatingEvent, "RepeatingEvent",
    field("everyFrames", &eng::RepeatingEvent::everyFrames, range(1, 1e6)),
    field("onRepeat", &eng::RepeatingEvent::onRepeat));
