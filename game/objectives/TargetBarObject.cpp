/*
 * Uses the active state of the mark object itself as the record of elimination, so there is no
 * separate flag; a slot without a mark never counts as eliminated.
 */
#include "game/objectives/TargetBarObject.hpp"

#include "engine/scene/Codec.hpp"
#include "engine/ui/Image.hpp"

bool TargetBarObject::isEliminated() const { return targetElimnated && targetElimnated->activeSelf(); }

void TargetBarObject::markEliminated() {
    if (targetElimnated) targetElimnated->setActive(true);
}

GETAWAY_COMPONENT(TargetBarObject,
    field("targetElimnated", &TargetBarObject::targetElimnated),
    field("targetImage", &TargetBarObject::targetImage));
