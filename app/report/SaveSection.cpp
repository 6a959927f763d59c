// "save": where the save file is, whether it has been loaded, how saving goes (writable: the last
// write worked; lastError: why the last one that failed did; movedAside: the unreadable file kept
// aside, "" for none), every file of the data directory that could not be written (the save, the
// navigation cache; failedWrites and the last reason), and the record as loaded or last saved.
#include "app/report/ReportSection.hpp"
#include "app/GameSession.hpp"
#include "engine/services/Storage.hpp"
#include "game/state/SaveManager.hpp"

static nlohmann::json saveSection(GameSession& session) {
    const SaveManager* sm = SaveManager::instance;
    if (!sm) return nullptr;
    const auto& p = sm->activeSave.playerSaveData;
    return {
        {"path", sm->filePath().string()},
        {"hasLoaded", sm->hasLoaded},
        {"writable", sm->writable()},
        {"lastError", sm->lastError()},
        {"movedAside", sm->movedAside()},
        {"dataDir",
         {
             {"failedWrites", session.world().service<eng::Storage>().failedWrites()},
             {"lastError", session.world().service<eng::Storage>().lastWriteError()},
         }},
        {"saveName", sm->activeSave.saveName},
        {"playerSaveData",
         {
             {"isSoundOn", p.isSoundOn},
             {"isHapticOn", p.isHapticOn},
             {"CurrentCrewNumber", p.CurrentCrewNumber},
             {"PlayerWeaponDamage", p.PlayerWeaponDamage},
             {"VanHealth", p.VanHealth},
             {"objectiveCompleted", p.objectiveCompleted},
             {"objectiveNumber", p.objectiveNumber},
             {"objectiveMaxNumber", p.objectiveMaxNumber},
             {"CurrentWeaponDamageLevel", p.CurrentWeaponDamageLevel},
             {"CurrentVanHealthLevel", p.CurrentVanHealthLevel},
             {"levelNo", p.levelNo},
             {"levelNoText", p.levelNoText},
             {"groupLevel", p.groupLevel},
             {"specialLevel", p.specialLevel},
             {"currency", p.currency},
         }},
    };
}

GETAWAY_REPORT_SECTION("save", saveSection);
