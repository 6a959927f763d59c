/*
 * Finds the scene's settings component and copies sky materials into it.
 */
#include "engine/render/RenderSettings.hpp"

#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"

namespace eng {

const RenderSettings* RenderSettings::find(const World& world) {
    for (RenderSettings* s : world.findObjectsOfType<RenderSettings>())
        if (s->enabled()) return s;
    return nullptr;
}

RenderSettings* RenderSettings::find(World& world) {
    // The static_cast picks the const overload; without it this function would call itself without
    // end. Casting the const away again is sound because the caller's World is not const.
    return const_cast<RenderSettings*>(find(static_cast<const World&>(world)));
}

// Copies the values, so later changes to the material do not reach the scene. Fog and sun
// direction keep their settings, so fogColor may need setting to match a new horizon.
void RenderSettings::setSkyMaterial(const SkyMaterial& m) {
    skyMaterial = m.name;
    skyColor = m.skyColor;
    horizonColor = m.horizonColor;
    ambientColor = m.ambientColor;
    sunColor = m.sunColor;
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::RenderSettings, "RenderSettings",
    field("skyColor", &eng::RenderSettings::skyColor),
    field("horizonColor", &eng::RenderSettings::horizonColor),
    field("fog", &eng::RenderSettings::fog),
    field("fogColor", &eng::RenderSettings::fogColor),
    field("fogStart", &eng::RenderSettings::fogStart, range(0, 100000)),
    field("fogEnd", &eng::RenderSettings::fogEnd, range(0, 100000)),
    field("ambientColor", &eng::RenderSettings::ambientColor),
    field("sunColor", &eng::RenderSettings::sunColor),
    field("sunDirection", &eng::RenderSettings::sunDirection),
    field("skyMaterial", &eng::RenderSettings::skyMaterial));
