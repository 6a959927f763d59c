#pragma once
#include <string>

#include "engine/scene/Codec.hpp"

// One price row of the upgrades (level data).
struct VanUpgrades {
    std::string name;   // read by no step
    int Price = 0;
    float Health{};   // the van's full health after this purchase
};

GETAWAY_RECORD(VanUpgrades,
    field("name", &VanUpgrades::name),
    field("Price", &VanUpgrades::Price, range(0, 1e9)),
    field("Health", &VanUpgrades::Health, range(1, 1e9)));
