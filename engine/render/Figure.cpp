#include "engine/render/Figure.hpp"

#include "engine/scene/Codec.hpp"

GETAWAY_COMPONENT_NAMED(eng::Figure, "Figure",
    field("shirtColor", &eng::Figure::shirtColor),
    field("trouserColor", &eng::Figure::trouserColor),
    field("skinColor", &eng::Figure::skinColor),
    field("hairColor", &eng::Figure::hairColor),
    field("height", &eng::Figure::height),
    field("holdsGun", &eng::Figure::holdsGun));
