#pragma once
#include <string>

#include "engine/scene/Codec.hpp"
#include "engine/ui/Graphic.hpp"

namespace eng {

// A picture in a widget's rectangle, tinted by its colour. The sprite is a name the renderer maps to
// a look; the empty name is a plain rectangle of the colour. Filled images draw only the fraction
// fillAmount (0..1) of themselves, growing from fillOrigin in the fillMethod's direction:
//   Horizontal: origin 0 left, 1 right.   Vertical: origin 0 bottom, 1 top.
//   Radial90/180/360: a pie that sweeps clockwise (or not) from origin 0 bottom, 1 left, 2 top, 3 right.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    std::string sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;
};

} // namespace eng

GETAWAY_ENUM(eng::Image::Type, "Simple", "Sliced", "Tiled", "Filled");
GETAWAY_ENUM(eng::Image::FillMethod, "Horizontal", "Vertical", "Radial90", "Radial180", "Radial360");
