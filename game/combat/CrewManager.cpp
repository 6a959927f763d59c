/*
 * Brings the saved number of crew members to life at level start and adds one more with each hire.
 * Both paths switch on a unit already placed in the level and put it on the crew group's roster. A
 * hire chooses its unit by that unit's state, charges for it, revives it before switching it on,
 * and then saves the raised count.
 */
#include "game/combat/CrewManager.hpp"

#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/objectives/ObjectivesPanelManager.hpp"
#include "game/objectives/UpgradesManager.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/SaveManager.hpp"

CrewManager* CrewManager::instance = nullptr;

namespace {

constexpr float kHireEffectSeconds = 3;

// Falls back to 1 without a save manager, so the first listed member still joins.
int hiredCount() {
    return SaveManager::instance ? SaveManager::instance->activeSave.playerSaveData.CurrentCrewNumber : 1;
}

} // namespace

CrewManager::~CrewManager() {
    if (instance == this) instance = nullptr;
}

void CrewManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void CrewManager::LoadCrew() {
    // A saved count of 5 with 3 placed members brings in 3; a negative count brings in nobody.
    const int n = std::min(hiredCount(), int(AllPlayerCrew.size()));
    for (int i = 0; i < n; ++i) {
        GM_Controller* member = AllPlayerCrew[std::size_t(i)];
        if (!member) continue;
        member->gameObject().setActive(true);
        if (playerGang) playerGang->AddMember(member);
    }
}

// The first member in hiring order who is not with the crew: never hired, or dead. After a death the
// saved count no longer says where that is.
GM_Controller* CrewManager::firstToHire() const {
    for (const eng::Ref<GM_Controller>& m : AllPlayerCrew)
        if (m && (!m->gameObject().activeSelf() || m->dead)) return m;
    return nullptr;
}

// The price row of the n-th hire; a missing row costs nothing, and the crew station never offers it.
float CrewManager::priceOfHire(int n) const {
    const CrewUpgrades* row = UpgradesManager::Instance ? UpgradesManager::Instance->crewRow(n) : nullptr;
    return row ? float(row->Price) : 0.0f;
}

void CrewManager::CreateNewCrew() {
    const int n = hiredCount();
    GM_Controller* member = firstToHire();
    // With nobody left to hire, leave before any money is taken.
    if (n < 0 || !member) return;
    if (GameManager::instance) GameManager::instance->currency -= priceOfHire(n);
    if (particle) {
        eng::GameObject* effect = world().instantiate(particle, member->transform().position(), glm::quat(1, 0, 0, 0), &member->gameObject());
        world().destroy(effect, kHireEffectSeconds);
    }
    // Does nothing for a member who is not dead, so a first-time hire passes through unchanged.
    member->RevivePlayer();
    member->gameObject().setActive(true);
    if (playerGang) playerGang->AddMember(member);
    if (SaveManager::instance) {
        // The old count was also the price row: with 2 saved, row 2 is charged and 3 is stored.
        SaveManager::instance->activeSave.playerSaveData.CurrentCrewNumber = n + 1;
        SaveManager::instance->Save();
    }
    if (MainCanvas::instance) MainCanvas::instance->UpdateCurrencyText();
    reportCrewUpgrade();
}

void CrewManager::reportCrewUpgrade() {
    if (ObjectivesPanelManager::instance) ObjectivesPanelManager::instance->CheckObjectve(ObjectivesData::ObjectiveType::UpgradeCrew);
}

GETAWAY_COMPONENT(CrewManager,
    field("playerGang", &CrewManager::playerGang),
    field("AllPlayerCrew", &CrewManager::AllPlayerCrew),
    field("particle", &CrewManager::particle),
    op("CreateNewCrew", &CrewManager::CreateNewCrew));
