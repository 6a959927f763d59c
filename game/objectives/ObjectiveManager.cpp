/*
 * Runs the van's arrival at a site as a chain: OnCarParked stores the parking box and starts
 * outOfVan, which blocks input and waits briefly, then WaitDelay glides the van into place and
 * crewOut releases everyone. The arriving_ flag spans the chain so that a second parking call
 * can't start another. Separate calls switch on the gang group and throw cash at the boss.
 */
#include "game/objectives/ObjectiveManager.hpp"

#include <glm/gtc/quaternion.hpp>

#include "engine/animation/Animator.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/objectives/Placement.hpp"
#include "game/objectives/VanGlide.hpp"
#include "game/player/PlayerController.hpp"
#include "game/player/RideTrigger.hpp"
#include "game/player/VanController.hpp"
#include "game/state/GameManager.hpp"

void ObjectiveManager::SetFirst() {
    if (gG_Manager) gG_Manager->TurnOn();
}

void ObjectiveManager::OnCarParked(eng::GameObject* _box) {
    if (arriving_ || !_box) return;
    box.reset(&_box->transform());
    // The glide needs both the box and its parent, so both are stored before the routine starts.
    placemnt.reset(_box->transform().parent());
    arriving_ = true;
    startRoutine(outOfVan());
    // The arrival is already under way here; a site without a parking spot or borders skips only
    // the switching below.
    if (!CarPlacement) return;
    CarPlacement->gameObject().setActive(false);
    if (!borders) return;
    borders->setActive(true);
    // RideTrigger is handed this site's borders as the current ones.
    if (RideTrigger::instance) RideTrigger::instance->CurrentBorders.reset(borders.get());
}

eng::Routine ObjectiveManager::outOfVan() {
    if (GameManager::instance) GameManager::instance->gameInputEnabled = false;
    co_await eng::seconds(0.1);
    startRoutine(WaitDelay());
}

eng::Routine ObjectiveManager::WaitDelay() {
    // The van or the box may have gone during the wait; clearing the flag lets a later parking
    // call start again.
    if (!VanController::instance || !box) {
        arriving_ = false;
        co_return;
    }
    VanGlide glide(VanController::instance, box, placemnt, VanGlide::Agent::OffWhileGliding);
    while (!glide.step(world().time().deltaTime)) co_await eng::endOfFrame();
    world().service<eng::Timeline>().record("parked at site", {{"site", gameObject().name()}, {"glide", glide.elapsed()}});
    co_await eng::endOfFrame();
    crewOut();
}

void ObjectiveManager::crewOut() {
    // Cleared first, so the site accepts a new arrival from here on, even if the van or boss is
    // missing.
    arriving_ = false;
    VanController* van = VanController::instance;
    if (van && van->animator) van->animator->setTrigger("isOpening");
    PlayerController* boss = PlayerController::instance;
    if (boss) boss->GetOutOfVan();
    if (van) van->DropAllCrew(nullptr);
    if (GameManager::instance) GameManager::instance->gameInputEnabled = true;
    // Physics takes hold of the boss's body again only after GetOutOfVan has been called.
    if (boss && boss->Rb) boss->Rb->isKinematic = false;
}

void ObjectiveManager::FireMoneyDebries() {
    PlayerController* boss = PlayerController::instance;
    if (!moneyDebries || !boss) return;
    // The cash is created as a child of the boss, so it moves along with him until its delayed
    // removal.
    eng::GameObject* cash = world().instantiate(moneyDebries, boss->transform().position(), glm::quat(1, 0, 0, 0),
                                                &boss->gameObject());
    if (!cash) return;
    cash->transform().setRotation(glm::quat(1, 0, 0, 0));
    world().destroy(cash, 2);
}

GETAWAY_COMPONENT(ObjectiveManager,
    field("cashAmount", &ObjectiveManager::cashAmount, range(0, 1e9)),
    field("shopIsRobbed", &ObjectiveManager::shopIsRobbed),
    field("CarPlacement", &ObjectiveManager::CarPlacement),
    field("ShopePlacement", &ObjectiveManager::ShopePlacement),
    field("moneyDebries", &ObjectiveManager::moneyDebries),
    field("gG_Manager", &ObjectiveManager::gG_Manager),
    field("borders", &ObjectiveManager::borders),
    field("bossObjective", &ObjectiveManager::bossObjective),
    field("objectiveAttached", &ObjectiveManager::objectiveAttached),
    op("OnCarParked", &ObjectiveManager::OnCarParked),
    op("SetFirst", &ObjectiveManager::SetFirst),
    op("FireMoneyDebries", &ObjectiveManager::FireMoneyDebries));
