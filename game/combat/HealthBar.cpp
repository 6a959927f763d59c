/*
 * Turns signed health changes into the progress bar's target fill.
 */
#include "game/combat/HealthBar.hpp"

#include <algorithm>

#include "engine/scene/Codec.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ProgressBar.hpp"

void HealthBar::ChangeHealth(float amount) {
    if (!healthProgressBar) return;
    // Works from the target, not the fill shown, so hits landing mid-glide add up.
    healthProgressBar->setTarget(std::clamp(healthProgressBar->targetFill() + amount, 0.0f, 1.0f));
}

GETAWAY_COMPONENT(HealthBar,
    field("healthProgressBar", &HealthBar::healthProgressBar),
    field("healthImage", &HealthBar::healthImage),
    field("bossText", &HealthBar::bossText),
    field("Healing", &HealthBar::Healing));
