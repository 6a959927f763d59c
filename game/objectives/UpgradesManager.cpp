/*
 * Prices, sells and displays the crew, weapon and van upgrades, using the levels in the save and
 * the money in GameManager. offer is the common source: the Check methods pass its result to
 * showOffer for the stations, and the Upgrade methods ask it again at the moment of purchase
 * instead of relying on the button. A weapon or van purchase changes money and save data, saves,
 * updates the objects that depend on them, records the purchase and refreshes the stations. A crew
 * purchase goes through CrewManager instead.
 */
#include "game/objectives/UpgradesManager.hpp"

#include <string>

#include "engine/scene/Codec.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/combat/CrewManager.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/combat/WeaponController.hpp"
#include "game/objectives/ObjectivesPanelManager.hpp"
#include "game/objectives/UpgradePrefab.hpp"
#include "game/player/PlayerController.hpp"
#include "game/player/VanController.hpp"
#include "game/presentation/LevelController.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/SaveManager.hpp"

UpgradesManager* UpgradesManager::Instance = nullptr;

namespace {

PlayerSaveData* progress() { return SaveManager::instance ? &SaveManager::instance->activeSave.playerSaveData : nullptr; }

float money() { return GameManager::instance ? GameManager::instance->currency : 0.0f; }

void save() {
    if (SaveManager::instance) SaveManager::instance->Save();
}

// Levels count from 1 and rows from 0: with 3 rows, level 1 gives rows[0], level 3 gives rows[2]
// and level 4 gives null. A level below 1 also gives null.
template <class Row> const Row* rowAt(const std::vector<Row>& rows, int level) {
    return level >= 1 && level <= int(rows.size()) ? &rows[std::size_t(level - 1)] : nullptr;
}

// A null price leaves the defaults: price 0, at the maximum, not affordable. So affordable implies
// that a price row exists, which the purchases rely on when they index the row. Money equal to the
// price is enough.
UpgradesManager::Offer offerOf(int level, const int* price) {
    UpgradesManager::Offer o;
    o.level = level;
    if (!price) return o;
    o.atMaximum = false;
    o.price = *price;
    // The integer price is compared with the money as a float.
    o.affordable = money() >= float(*price);
    return o;
}

} // namespace

UpgradesManager::~UpgradesManager() {
    if (Instance == this) Instance = nullptr;
}

void UpgradesManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void UpgradesManager::onStart() {
    if (ObjectivesPanelManager::instance)
        ObjectivesPanelManager::instance->addResourcesCollectedListener([this](ObjectivesPanelManager& p) { checkUnlocks(p); });
}

const char* UpgradesManager::kindName(Kind kind) {
    switch (kind) {
    case Kind::crew: return "crew";
    case Kind::weapon: return "weapon";
    case Kind::van: return "van";
    }
    return "?";
}

const CrewUpgrades* UpgradesManager::crewRow(int n) const { return rowAt(crews, n); }

// A crew level without a price row counts as the maximum: there is nothing to charge for it.
UpgradesManager::Offer UpgradesManager::offer(Kind kind) const {
    const PlayerSaveData* p = progress();
    if (!p) return {};
    switch (kind) {
    case Kind::crew: {
        const int n = p->CurrentCrewNumber;
        // Without a LevelController the limit is 0 and no hire is offered. With maxCrew 5 and
        // enough rows, a crew of 4 is offered crews[3], and a crew of 5 is at the maximum.
        const int maxCrew = LevelController::instance ? LevelController::instance->maxCrew : 0;
        const CrewUpgrades* row = n < maxCrew ? crewRow(n) : nullptr;
        return offerOf(n, row ? &row->Price : nullptr);
    }
    case Kind::weapon: {
        const WeaponUpgrades* row = rowAt(Weapon, p->CurrentWeaponDamageLevel);
        return offerOf(p->CurrentWeaponDamageLevel, row ? &row->Price : nullptr);
    }
    case Kind::van: {
        const VanUpgrades* row = rowAt(van, p->CurrentVanHealthLevel);
        return offerOf(p->CurrentVanHealthLevel, row ? &row->Price : nullptr);
    }
    }
    return {};
}

// The three stations draw on the same money, so a purchase refreshes all of them and not just its
// own. The crew check also writes the save.
void UpgradesManager::CheckAvalibailty() {
    CheckCrewUpgrade();
    CheckWeaponUpgrade();
    CheckVanUpgrade();
}

// The crew station also hides its maximum panel below the maximum and saves every time; the weapon
// and van stations leave the panel alone there and save nothing.
void UpgradesManager::CheckCrewUpgrade() {
    showOffer(CrewUpgrade, offer(Kind::crew), true);
    save();
}

void UpgradesManager::CheckWeaponUpgrade() { showOffer(WeaponUpgrade, offer(Kind::weapon), false); }

void UpgradesManager::CheckVanUpgrade() { showOffer(VanUpgrade, offer(Kind::van), false); }

// At the maximum the price label keeps its last text.
void UpgradesManager::showOffer(UpgradePrefab* station, const Offer& o, bool touchMaxPanelBelowMaximum) {
    if (!station) return;
    if (o.atMaximum) {
        if (station->maxPanel) station->maxPanel->setActive(true);
        if (station->button) station->button->interactable = false;
        return;
    }
    if (touchMaxPanelBelowMaximum && station->maxPanel) station->maxPanel->setActive(false);
    if (station->price) station->price->text = std::to_string(o.price);
    if (station->button) station->button->interactable = o.affordable;
}

void UpgradesManager::UpgradeCrew() {
    const Offer o = offer(Kind::crew);
    PlayerSaveData* p = progress();
    if (!o.affordable || !CrewManager::instance || !p) return;
    CrewManager::instance->CreateNewCrew();
    // The offer was copied before the hire, so o.level is still the old size; the purchase is
    // recorded only if the saved crew number has grown past it. This method itself takes no money.
    if (p->CurrentCrewNumber > o.level) bought(Kind::crew, p->CurrentCrewNumber, o.price);
    CheckAvalibailty();
}

void UpgradesManager::UpgradeWeapon() {
    const Offer o = offer(Kind::weapon);
    PlayerSaveData* p = progress();
    if (!o.affordable || !p || !GameManager::instance) return;
    // An affordable offer guarantees the row, so o.level - 1 is a valid index. At level 2 with
    // money 500 and price 300, the money becomes 200, the damage comes from Weapon[1] and the
    // level becomes 3. Damage and level are both set before save, so they are stored together.
    GameManager::instance->currency -= float(o.price);
    p->PlayerWeaponDamage = Weapon[std::size_t(o.level - 1)].Damage;
    p->CurrentWeaponDamageLevel += 1;
    save();
    PlayerController* boss = PlayerController::instance;
    // Called only after PlayerWeaponDamage has changed. Each link to the weapon controller is
    // checked, and the purchase stands in the save even when one is missing.
    if (boss && boss->controller && boss->controller->weaponController) boss->controller->weaponController->SetWeaponPower();
    if (MainCanvas::instance) MainCanvas::instance->UpdateCurrencyText();
    bought(Kind::weapon, p->CurrentWeaponDamageLevel, o.price);
    CheckAvalibailty();
    if (ObjectivesPanelManager::instance) ObjectivesPanelManager::instance->CheckObjectve(ObjectivesData::ObjectiveType::UpgradeWeapon);
}

void UpgradesManager::UpgradeVan() {
    const Offer o = offer(Kind::van);
    PlayerSaveData* p = progress();
    if (!o.affordable || !p || !GameManager::instance) return;
    // Keeps the order of the weapon purchase: money, health and level change before save, and
    // setHealth is called once VanHealth holds the new value.
    GameManager::instance->currency -= float(o.price);
    p->VanHealth = van[std::size_t(o.level - 1)].Health;
    p->CurrentVanHealthLevel += 1;
    save();
    if (VanController::instance) VanController::instance->setHealth();
    if (MainCanvas::instance) MainCanvas::instance->UpdateCurrencyText();
    bought(Kind::van, p->CurrentVanHealthLevel, o.price);
    CheckAvalibailty();
    if (ObjectivesPanelManager::instance) ObjectivesPanelManager::instance->CheckObjectve(ObjectivesData::ObjectiveType::UpgradeCar);
}

// `level` is the level reached by the purchase (for the crew, its new size).
void UpgradesManager::bought(Kind kind, int level, int price) {
    // The price is the one paid, kept from the offer made before the purchase, although the level
    // is already the new one.
    world().service<eng::Timeline>().record("upgrade bought", {{"kind", kindName(kind)}, {"level", level}, {"price", price}});
}

GETAWAY_COMPONENT(UpgradesManager,
    field("crews", &UpgradesManager::crews),
    field("Weapon", &UpgradesManager::Weapon),
    field("van", &UpgradesManager::van),
    field("CrewUpgrade", &UpgradesManager::CrewUpgrade),
    field("WeaponUpgrade", &UpgradesManager::WeaponUpgrade),
    field("VanUpgrade", &UpgradesManager::VanUpgrade),
    op("CheckAvalibailty", &UpgradesManager::CheckAvalibailty),
    op("CheckCrewUpgrade", &UpgradesManager::CheckCrewUpgrade),
    op("CheckWeaponUpgrade", &UpgradesManager::CheckWeaponUpgrade),
    op("CheckVanUpgrade", &UpgradesManager::CheckVanUpgrade),
    op("UpgradeCrew", &UpgradesManager::UpgradeCrew),
    op("UpgradeWeapon", &UpgradesManager::UpgradeWeapon),
    op("UpgradeVan", &UpgradesManager::UpgradeVan));
