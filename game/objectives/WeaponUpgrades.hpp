#pragma once
#include <string>

#include "engine/scene/Codec.hpp"

// One price row of the upgrades (level data).
struct WeaponUpgrades {
    std::string name;   // read by no step
    int Price = 0;
    float Damage{};   // the boss's weapon damage after this purchase
};

GETAWAY_RECORD(WeaponUpgrades,
    field("name", &WeaponUpgrades::name),
    field("Price", &WeaponUpgrades::Price, range(0, 1e9)),
    field("Damage", &WeaponUpgrades::Damage, range(0, 1e9)));
