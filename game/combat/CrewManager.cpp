#include "game/combat/CrewManager.hpp"

#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/SaveManager.hpp"

CrewManager* CrewManager::instance = nullptr;

namespace {

constexpr float kHireEffectSeconds = 3;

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
    const int n = std::min(hiredCount(), int(AllPlayerCrew.size()));
    for (int i = 0; i < n; ++i) {
        GM_Controller* member = AllPlayerCrew[std::size_t(i)];
        if (!member) continue;
        member->gameObject().setActive(true);
        if (playerGang) playerGang->AddMember(member);
    }
}

void CrewManager::CreateNewCrew() {
    const int n = hiredCount();
    if (n < 0 || n >= int(AllPlayerCrew.size())) return;
    if (GameManager::instance) GameManager::instance->currency -= priceOfHire(n);
    GM_Controller* member = AllPlayerCrew[std::size_t(n)];
    if (!member) return;
    if (particle) {
        eng::GameObject* effect = world().instantiate(particle, member->transform().position(), glm::quat(1, 0, 0, 0), &member->gameObject());
        world().destroy(effect, kHireEffectSeconds);
    }
    member->RevivePlayer();
    member->gameObject().setActive(true);
    if (playerGang) playerGang->AddMember(member);
    if (SaveManager::instance) {
        SaveManager::instance->activeSave.playerSaveData.CurrentCrewNumber = n + 1;
        SaveManager::instance->Save();
    }
    if (MainCanvas::instance) MainCanvas::instance->UpdateCurrencyText();
    reportCrewUpgrade();
}

GETAWAY_COMPONENT(CrewManager,
    field("playerGang", &CrewManager::playerGang),
    field("AllPlayerCrew", &CrewManager::AllPlayerCrew),
    field("particle", &CrewManager::particle),
    op("CreateNewCrew", &CrewManager::CreateNewCrew));
