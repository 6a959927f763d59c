/*
 * Registers Image and its fields by name; fillOrigin's declared range spans the four radial
 * origins, of which Horizontal and Vertical use just 0 and 1.
 */
#include "engine/ui/Image.hpp"

GETAWAY_COMPONENT_NAMED(eng::Image, "Image",
    field("sprite", &eng::Image::sprite),
    field("color", &eng::Image::color),
    field("raycastTarget", &eng::Image::raycastTarget),
    field("type", &eng::Image::type),
    field("fillMethod", &eng::Image::fillMethod),
    field("fillOrigin", &eng::Image::fillOrigin, range(0, 3)),
    field("fillClockwise", &eng::Image::fillClockwise),
    field("fillAmount", &eng::Image::fillAmount, range(0, 1)));
