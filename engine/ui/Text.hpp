#pragma once
#include <string>

#include "engine/scene/Codec.hpp"
#include "engine/ui/Graphic.hpp"

namespace eng {

// A text label in a widget's rectangle. fontSize is in canvas units (the renderer multiplies it by
// the RectTransform's screenScale().y); the text is placed in the rectangle by its alignment.
class Text : public Graphic {
public:
    enum class Alignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                           LowerLeft, LowerCenter, LowerRight };

    std::string text;
    int fontSize = 24;
    Alignment alignment = Alignment::MiddleCenter;
};

} // namespace eng

GETAWAY_ENUM(eng::Text::Alignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
             "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");
