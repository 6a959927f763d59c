/*
 * Dims and brightens the lamps of a light bar by scaling colours recorded at start. Each frame the
 * car's duty state chooses between flashing and dark, a clock runs while flashing, and the result
 * is painted onto every lamp present.
 */
#include "game/player/PoliceLights.hpp"

#include <cmath>

#include "engine/render/MeshRenderer.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"
#include "game/player/PoliceController.hpp"

// With period 0.2, at 0.5 seconds half is 2, so lamps 0, 2 and 4 are lit; at 0.3 it is 1 and the
// odd ones are. A period of zero or less keeps half at 0 instead of dividing.
bool PoliceLights::lit(std::size_t i, float seconds, float period) {
    const long long half = period > 0 ? static_cast<long long>(std::floor(seconds / period)) : 0;
    return (i % 2 == 0) == (half % 2 == 0);
}

void PoliceLights::onStart() {
    car_ = gameObject().getComponentInParent<PoliceController>();
    colors_.clear();
    // A missing lamp still takes a slot, so colour i belongs to lamp i.
    for (const eng::Ref<eng::MeshRenderer>& l : lights) colors_.push_back(l ? l->color : eng::Color{});
    paint(false);
}

bool PoliceLights::flashing() const { return car_ && car_->onDuty(); }

void PoliceLights::onFrame() {
    const bool on = flashing();
    flashingFor_ = on ? flashingFor_ + world().time().deltaTime : 0;
    paint(on);
}

void PoliceLights::paint(bool flashingNow) {
    for (std::size_t i = 0; i < lights.size() && i < colors_.size(); ++i) {
        if (!lights[i]) continue;
        const eng::Color c = colors_[i];
        const bool bright = flashingNow && lit(i, flashingFor_, period);
        const float k = bright ? 1.0f : darkness;
        lights[i]->color = eng::Color{c.r * k, c.g * k, c.b * k, c.a};
        // A lit lamp shines at night too; a dark one takes the light of the scene like the body.
        lights[i]->emissive = bright;
    }
}

GETAWAY_COMPONENT(PoliceLights,
    field("lights", &PoliceLights::lights),
    field("period", &PoliceLights::period, range(0.01, 3600)),
    field("darkness", &PoliceLights::darkness, range(0, 1)));
