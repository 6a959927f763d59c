/*
 * Registers the switch's methods as operations that scene events can call by name.
 */
#include "engine/ui/PanelSwitch.hpp"

#include "engine/scene/Codec.hpp"

GETAWAY_COMPONENT_NAMED(eng::PanelSwitch, "PanelSwitch",
    op("Show", &eng::PanelSwitch::Show),
    op("Hide", &eng::PanelSwitch::Hide),
    op("Toggle", &eng::PanelSwitch::Toggle),
    op("SetActive", &eng::PanelSwitch::SetActive));
