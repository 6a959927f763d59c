#pragma once
#include <string>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Color.hpp"

namespace eng {

// The look of a scene's sky: a gradient from overhead to the horizon, and the light it casts on
// everything under it (the sky's fill light and the sun). A scene takes one through
// RenderSettings::setSkyMaterial.
struct SkyMaterial {
    std::string name;
    Color skyColor{0.33f, 0.62f, 0.93f, 1};
    Color horizonColor{0.78f, 0.88f, 0.97f, 1};
    Color ambientColor{0.45f, 0.47f, 0.52f, 1};
    Color sunColor{1, 0.96f, 0.88f, 1};
};

} // namespace eng

GETAWAY_RECORD(eng::SkyMaterial,
    field("name", &eng::SkyMaterial::name),
    field("skyColor", &eng::SkyMaterial::skyColor),
    field("horizonColor", &eng::SkyMaterial::horizonColor),
    field("ambientColor", &eng::SkyMaterial::ambientColor),
    field("sunColor", &eng::SkyMaterial::sunColor));
