// "mansion": whether the home parking spot is shown, whether the boss is inside, and whether the van's
// arrival at home runs; "upgrades": per kind, the level reached, the next price, whether the money
// covers it and whether the kind is at its maximum.
#include "app/GameSession.hpp"
#include "app/report/ReportSection.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/objectives/MansionManager.hpp"
#include "game/objectives/Placement.hpp"
#include "game/objectives/UpgradesManager.hpp"
#include "game/player/PlayerController.hpp"

namespace {

nlohmann::json mansionSection(GameSession&) {
    const MansionManager* home = MansionManager::instance;
    if (!home) return nullptr;
    const Placement* parking = home->mansionPlacement.get();
    const PlayerController* boss = PlayerController::instance;
    return {{"parkingShown", parking && parking->gameObject().activeInHierarchy()},
            {"inside", boss && boss->inMansion},
            {"walkingIn", home->GettingPlayerInside},
            {"arriving", home->arriving()}};
}

nlohmann::json upgradesSection(GameSession&) {
    const UpgradesManager* shop = UpgradesManager::Instance;
    if (!shop) return nullptr;
    nlohmann::json j = nlohmann::json::object();
    for (UpgradesManager::Kind kind : {UpgradesManager::Kind::crew, UpgradesManager::Kind::weapon, UpgradesManager::Kind::van}) {
        const UpgradesManager::Offer o = shop->offer(kind);
        j[UpgradesManager::kindName(kind)] = {
            {"level", o.level}, {"price", o.price}, {"affordable", o.affordable}, {"atMaximum", o.atMaximum}};
    }
    return j;
}

} // namespace

GETAWAY_REPORT_SECTION("mansion", mansionSection);
GETAWAY_REPORT_SECTION("upgrades", upgradesSection);
