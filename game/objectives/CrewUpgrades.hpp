#pragma once
#include <string>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Ref.hpp"

// One price row of the upgrades (level data).
struct CrewUpgrades {
    std::string name;   // read by no step
    int Price = 0;
    eng::Ref<eng::GameObject> Object;   // read by no step
};

GETAWAY_RECORD(CrewUpgrades,
    field("name", &CrewUpgrades::name),
    field("Price", &CrewUpgrades::Price, range(0, 1e9)),
    field("Object", &CrewUpgrades::Object));
