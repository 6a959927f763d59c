/*
 * Passes play() on to the referenced flash, or to one on its own object; with neither, the call
 * does nothing.
 */
#include "engine/render/FlashFeedback.hpp"

#include "engine/render/FullScreenFlash.hpp"
#include "engine/scene/Codec.hpp"

namespace eng {

void FlashFeedback::play() {
    FullScreenFlash* f = flash ? flash.get() : getComponent<FullScreenFlash>();
    if (f) f->play();
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::FlashFeedback, "FlashFeedback",
    field("flash", &eng::FlashFeedback::flash),
    op("Play", &eng::FlashFeedback::play));
