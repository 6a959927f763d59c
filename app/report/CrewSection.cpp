// "crew": the roster as the player has it: how many are hired, who is active, who rides in the van.
#include "app/report/ReportSection.hpp"
#include "game/combat/CrewManager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/player/VanController.hpp"
#include "game/state/SaveManager.hpp"

static nlohmann::json crewSection(GameSession&) {
    const CrewManager* crew = CrewManager::instance;
    if (!crew) return nullptr;
    // Stays null when there is no van; the loop then counts nobody as aboard.
    const eng::GameObject* van = VanController::instance ? &VanController::instance->gameObject() : nullptr;
    nlohmann::json names = nlohmann::json::array(), aboardNames = nlohmann::json::array();
    int active = 0;
    // Empty references and switched-off members are passed over here but still count in the roster
    // size: five entries with one empty and one inactive give roster 5 and active 3.
    for (const eng::Ref<GM_Controller>& m : crew->AllPlayerCrew) {
        if (!m || !m->gameObject().activeSelf()) continue;
        ++active;
        names.push_back(m->gameObject().name());
        // Riding is read from the scene tree: only a member parented directly to the van's object
        // counts.
        if (van && m->gameObject().parent() == van) aboardNames.push_back(m->gameObject().name());
    }
    // The hired number comes from the save data, not from the roster, so the two can differ.
    nlohmann::json j = {
        {"hired", SaveManager::instance ? SaveManager::instance->activeSave.playerSaveData.CurrentCrewNumber : 0},
        {"roster", crew->AllPlayerCrew.size()},
        {"active", active},
        {"aboard", aboardNames.size()},
        {"names", names},
        {"aboardNames", aboardNames},
    };
    if (crew->playerGang) j["inGroup"] = crew->playerGang->groupMemebers.size();
    return j;
}

GETAWAY_REPORT_SECTION("crew", crewSection);
