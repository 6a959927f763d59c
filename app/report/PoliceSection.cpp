// "police": the police car's state, health and place, and whether it chases or drives home;
// "traffic": the traffic cars and where they are; "backGuns": the van's rear guns.
#include "app/report/ReportSection.hpp"
#include "app/GameSession.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/scene/World.hpp"
#include "game/player/BackWeaponController.hpp"
#include "game/player/CarController.hpp"
#include "game/player/NewTrafficCarManager.hpp"
#include "game/player/PoliceController.hpp"
#include "game/player/SingleBackWeaponController.hpp"
#include "game/player/VanController.hpp"

namespace {

// Reports a chase from three sides: the police car, the traffic and the van's rear guns. Each
// section reads live state and returns null when its main object is absent, which keeps it out of
// the report. policeState folds several flags into one word by precedence, so a car that is both
// dead and chasing reads "wrecked"; policeSection lists the raw flags beside it to show such
// overlaps.
const char* policeState(const PoliceController& p) {
    if (p.isDead) return "wrecked";
    if (p.chasing) return "chasing";
    if (p.backToBase) return p.onDuty() ? "returning" : "atBase";
    return "idle";
}

nlohmann::json policeSection(GameSession&) {
    const PoliceController* p = PoliceController::instance;
    if (!p) return nullptr;
    nlohmann::json j = {
        {"state", policeState(*p)},
        {"health", p->health},
        {"maxHealth", p->_health},
        {"position", jsonVec(p->transform().position())},
        {"chasing", p->chasing},
        {"backToBase", p->backToBase},
        {"isDead", p->isDead},
        {"weaponIsOn", p->weaponIsOn},
    };
    // Straight-line distance, not the length of a drive, and given only while the police car has a
    // van to refer to.
    if (p->vanController) j["distanceToVan"] = glm::distance(p->transform().position(), p->vanController->transform().position());
    if (NewTrafficCarManager::instance) j["pointCount"] = NewTrafficCarManager::instance->pathPoints.size();
    return j;
}

nlohmann::json trafficSection(GameSession& session) {
    const std::vector<CarController*> cars = session.world().findObjectsOfType<CarController>();
    // No cars means no section, so a count of 0 is never written.
    if (cars.empty()) return nullptr;
    nlohmann::json list = nlohmann::json::array();
    for (const CarController* c : cars) {
        nlohmann::json car = {
            {"name", c->gameObject().name()},
            {"position", jsonVec(c->transform().position())},
            {"index", c->index},
            {"loopLength", c->loopLength()},
        };
        // The length of the velocity carries no direction: (3, 0, 4) gives 5. A car without an
        // agent has no speed key, which differs from a speed of 0.
        if (c->agent) car["speed"] = glm::length(c->agent->velocity());
        list.push_back(std::move(car));
    }
    return {{"count", cars.size()}, {"cars", std::move(list)}};
}

nlohmann::json backGunsSection(GameSession&) {
    const BackWeaponController* guns = BackWeaponController::instance;
    if (!guns) return nullptr;
    nlohmann::json j = {{"shown", guns->weaponsOut()}};
    const PoliceController* p = PoliceController::instance;
    // The target comes from the police controller, not from the guns, and is left out while that
    // has nothing to follow.
    if (p && p->followTransform) j["target"] = jsonVec(p->followTransform->position());
    nlohmann::json each = nlohmann::json::array();
    for (const eng::Transform* holder : {guns->leftHolder.get(), guns->rightHolder.get()}) {
        const SingleBackWeaponController* gun = holder ? holder->gameObject().getComponentInChildren<SingleBackWeaponController>(true) : nullptr;
        // Left comes before right, but a missing holder or gun is skipped, so a single entry does
        // not tell which side it belongs to.
        if (!gun) continue;
        each.push_back({{"forward", jsonVec(gun->transform().forward())}, {"fireRateTimer", gun->fireRateTimer}});
    }
    j["guns"] = std::move(each);
    return j;
}

} // namespace

GETAWAY_REPORT_SECTION("police", policeSection);
GETAWAY_REPORT_SECTION("traffic", trafficSection);
GETAWAY_REPORT_SECTION("backGuns", backGunsSection);
