// "objectives": the chain's position and the current objective; "placements": per robbery site,
// which of its placements are shown and how far a running delay has come; "sites": the level's
// remaining robbery sites in play order with their gangs' living members.
#include "app/GameSession.hpp"
#include "app/report/ReportSection.hpp"
#include "game/combat/AI_Manager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/objectives/ObjectiveManager.hpp"
#include "game/objectives/ObjectivesPanelManager.hpp"
#include "game/objectives/Placement.hpp"
#include "game/state/SaveManager.hpp"

namespace {

// Three read-only views of the robbery chain, run whenever buildReport asks for them. The chain's
// numbers come from the active save while the text, type and reward come from the panel manager,
// so the first view needs both singletons. Placements are found by searching the world, whereas
// sites come from the AI manager's own list, so match their entries by site name and not by
// position. A null result keeps a section out of the report.
nlohmann::json objectivesSection(GameSession&) {
    const ObjectivesPanelManager* chain = ObjectivesPanelManager::instance;
    if (!chain || !SaveManager::instance) return nullptr;
    const PlayerSaveData& save = SaveManager::instance->activeSave.playerSaveData;
    nlohmann::json j = {
        {"number", save.objectiveNumber},
        {"maximum", save.objectiveMaxNumber},
        {"shopsRobbed", save.objectiveCompleted},
        {"available", chain->isObjectiveAvailabe},
    };
    // These three keys exist only while there is a current objective, so readers must test for
    // them.
    if (const ObjectivesData* current = chain->currentObjective()) {
        j["text"] = current->objectiveDescription;
        j["type"] = ObjectivesData::typeName(current->objectiveType);
        j["reward"] = current->reward;
    }
    return j;
}

nlohmann::json placementJson(const Placement* p) {
    if (!p) return nullptr;
    nlohmann::json j = {{"shown", p->gameObject().activeInHierarchy() && p->IsShowed}};
    // Progress is a fraction: 1.5 elapsed of a delay of 2 gives 0.75. A delay of zero counts as
    // finished, which avoids dividing by zero.
    if (p->delayRunning()) j["progress"] = p->_delayTime > 0 ? p->delayElapsed() / p->_delayTime : 1.0f;
    return j;
}

nlohmann::json placementsSection(GameSession& s) {
    nlohmann::json out = nlohmann::json::array();
    for (const ObjectiveManager* site : s.world().findObjectsOfType<ObjectiveManager>(true))
        out.push_back({{"site", site->gameObject().name()},
                       {"parking", placementJson(site->CarPlacement.get())},
                       {"shop", placementJson(site->ShopePlacement.get())}});
    // An empty search becomes null and drops the section; sitesSection differs, keeping an empty
    // array once its manager exists.
    return out.empty() ? nlohmann::json(nullptr) : out;
}

nlohmann::json sitesSection(GameSession&) {
    const AI_Manager* ai = AI_Manager::instance;
    if (!ai) return nullptr;
    nlohmann::json out = nlohmann::json::array();
    for (const eng::Ref<ObjectiveManager>& site : ai->AllObjectives) {
        // Empty references are skipped, so an entry's index can differ from its index in
        // AllObjectives.
        if (!site) continue;
        const GG_Manager* gang = site->gG_Manager.get();
        out.push_back({{"name", site->gameObject().name()},
                       {"alive", gang ? gang->groupMemebers.size() : 0},
                       {"gangOn", gang && gang->gameObject().activeInHierarchy()},
                       {"bossFight", site->bossObjective},
                       {"cash", site->cashAmount},
                       {"robbed", site->shopIsRobbed},
                       {"objective", ObjectivesData::typeName(site->objectiveAttached)}});
    }
    return out;
}

} // namespace

GETAWAY_REPORT_SECTION("objectives", objectivesSection);
GETAWAY_REPORT_SECTION("placements", placementsSection);
GETAWAY_REPORT_SECTION("sites", sitesSection);
