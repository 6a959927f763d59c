#pragma once
#include "engine/scene/Codec.hpp"

// The player's progress, kept in the save file. Components read and change it in place through
// SaveManager::instance->activeSave.playerSaveData and call SaveManager::Save() to keep a change.
// Field order is the order of the file.
struct PlayerSaveData {
    bool isSoundOn = false;              // copies of GameManager's settings, counters and money
    bool isHapticOn = false;
    int CurrentCrewNumber = 1;           // crew members the player owns
    float PlayerWeaponDamage = 5;        // damage of the player side's hand weapons
    float VanHealth = 100;               // full health of the van
    int objectiveCompleted = 0;          // robbery sites finished in the current level
    int objectiveNumber = 0;             // index of the current objective in the level's chain
    int objectiveMaxNumber = 0;          // objectives of the chain made available so far
    int CurrentWeaponDamageLevel = 1;    // level of the next weapon upgrade, from 1
    int CurrentVanHealthLevel = 1;       // level of the next van upgrade, from 1
    int levelNo = 1;
    int levelNoText = 1;
    int groupLevel = 1;
    int specialLevel = 1;
    float currency = 0;

    bool operator==(const PlayerSaveData&) const = default;
};

GETAWAY_RECORD(PlayerSaveData,
    field("isSoundOn", &PlayerSaveData::isSoundOn),
    field("isHapticOn", &PlayerSaveData::isHapticOn),
    field("CurrentCrewNumber", &PlayerSaveData::CurrentCrewNumber, range(0, 1000)),
    field("PlayerWeaponDamage", &PlayerSaveData::PlayerWeaponDamage, range(0, 1e9)),
    field("VanHealth", &PlayerSaveData::VanHealth, range(1, 1e9)),
    field("objectiveCompleted", &PlayerSaveData::objectiveCompleted, range(0, 1e6)),
    field("objectiveNumber", &PlayerSaveData::objectiveNumber, range(0, 1e6)),
    field("objectiveMaxNumber", &PlayerSaveData::objectiveMaxNumber, range(0, 1e6)),
    field("CurrentWeaponDamageLevel", &PlayerSaveData::CurrentWeaponDamageLevel, range(0, 1e6)),
    field("CurrentVanHealthLevel", &PlayerSaveData::CurrentVanHealthLevel, range(0, 1e6)),
    field("levelNo", &PlayerSaveData::levelNo, range(1, 1e6)),
    field("levelNoText", &PlayerSaveData::levelNoText, range(1, 1e6)),
    field("groupLevel", &PlayerSaveData::groupLevel, range(0, 1e6)),
    field("specialLevel", &PlayerSaveData::specialLevel, range(0, 1e6)),
    field("currency", &PlayerSaveData::currency, range(0, 1e9)));
