/*
 * Moves a door between two poses, with triggers setting the goal and each late frame stepping
 * towards it.
 */
#include "engine/render/SlidingDoor.hpp"

#include <algorithm>

#include "engine/animation/Animator.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"

namespace eng {

// Each pose is computed from this one, so rounding never adds up.
void SlidingDoor::onStart() { closed_ = transform().localPosition(); }

void SlidingDoor::onLateFrame() {
    if (auto* a = gameObject().getComponentInParent<Animator>()) {
        if (a->consumeTrigger("isOpening")) target_ = 1;
        // Read second, so closing wins when both triggers are pending.
        if (a->consumeTrigger("isClosing")) target_ = 0;
    }
    if (amount_ == target_) return;
    const float step = seconds > 0 ? world().time().deltaTime / seconds : 1;
    amount_ = target_ > amount_ ? std::min(target_, amount_ + step) : std::max(target_, amount_ - step);
    // Smoothstep: an amount of 0.25 gives 0.0625 * 2.5 = 0.15625, a slow start.
    const float eased = amount_ * amount_ * (3 - 2 * amount_);
    transform().setLocalPosition(closed_ + openOffset * eased);
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::SlidingDoor, "SlidingDoor",
    field("openOffset", &eng::SlidingDoor::openOffset),
    field("seconds", &eng::SlidingDoor::seconds, range(0, 3600)));
