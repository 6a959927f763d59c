/*
 * Registers the references of an upgrade station and adds no behaviour; UpgradesManager writes to
 * the price label, the button and the maximum panel.
 */
#include "game/objectives/UpgradePrefab.hpp"

#include "engine/scene/Codec.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/objectives/Placement.hpp"

GETAWAY_COMPONENT(UpgradePrefab,
    field("images", &UpgradePrefab::images),
    field("price", &UpgradePrefab::price),
    field("placement", &UpgradePrefab::placement),
    field("button", &UpgradePrefab::button),
    field("maxPanel", &UpgradePrefab::maxPanel));
