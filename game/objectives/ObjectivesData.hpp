#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/Codec.hpp"

// One objective of a level's chain: what the panel says, what it pays, and the report that completes
// it. A completed objective's type becomes None (in memory; the level data is read afresh per level).
struct ObjectivesData {
    enum class ObjectiveType : std::int32_t {
        None = 0,
        RobShop = 1,
        UpgradeWeapon = 2,
        UpgradeCrew = 3,
        UpgradeCar = 4,
        FightTheBoss = 5,
        EscapePolice = 6,
    };

    std::string objectiveDescription;
    float reward = 0;
    ObjectiveType objectiveType = ObjectiveType::None;

    static const char* typeName(ObjectiveType t);
};

GETAWAY_ENUM(ObjectivesData::ObjectiveType, "None", "RobShop", "UpgradeWeapon", "UpgradeCrew", "UpgradeCar",
             "FightTheBoss", "EscapePolice");

GETAWAY_RECORD(ObjectivesData,
    field("objectiveDescription", &ObjectivesData::objectiveDescription),
    field("reward", &ObjectivesData::reward, range(0, 1e9)),
    field("objectiveType", &ObjectivesData::objectiveType));
