/*
 * Registers the Text component by name, including color and raycastTarget, which it inherits
 * through Graphic.
 */
#include "engine/ui/Text.hpp"

GETAWAY_COMPONENT_NAMED(eng::Text, "Text",
    field("text", &eng::Text::text),
    field("fontSize", &eng::Text::fontSize, range(1, 1000)),
    field("color", &eng::Text::color),
    field("alignment", &eng::Text::alignment),
    field("raycastTarget", &eng::Text::raycastTarget));
