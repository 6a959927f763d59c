#include "game/objectives/ObjectiveManager.hpp"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/animation/Animator.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/objectives/Placement.hpp"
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
    placemnt.reset(_box->transform().parent());
    arriving_ = true;
    startRoutine(outOfVan());
    if (!CarPlacement) return;
    CarPlacement->gameObject().setActive(false);
    if (!borders) return;
    borders->setActive(true);
    if (RideTrigger::instance) RideTrigger::instance->CurrentBorders.reset(borders.get());
}

eng::Routine ObjectiveManager::outOfVan() {
    if (GameManager::instance) GameManager::instance->gameInputEnabled = false;
    co_await eng::seconds(0.1);
    startRoutine(WaitDelay());
}

eng::Routine ObjectiveManager::WaitDelay() {
    VanController* van = VanController::instance;
    if (!van || !box) {
        arriving_ = false;
        co_return;
    }
    eng::Transform& vanT = van->transform();
    eng::Rigidbody* body = van->getComponent<eng::Rigidbody>();
    eng::NavMeshAgent* agent = van->navMesh.get();
    // The van drives by its body, so its agent is usually off; it is off for the glide and put back
    // as it was.
    const bool agentWasOn = agent && agent->enabled();
    if (agent) agent->setEnabled(false);
    float elapsedTime = 0;
    for (;;) {
        if (!box) break;
        // The van keeps its own height: its body rests on its wheels, the box lies on the road.
        const glm::vec3 target(box->position().x, vanT.position().y, box->position().z);
        const bool timeUp = elapsedTime >= kGlideTime;
        if (timeUp || glm::distance(vanT.position(), target) <= kArrivalDistance) {
            vanT.setPosition(target);
            if (timeUp && placemnt) vanT.setRotation(placemnt->rotation());
            break;
        }
        const float t = std::clamp(elapsedTime / kGlideTime, 0.0f, 1.0f);
        vanT.setPosition(vanT.position() + (target - vanT.position()) * t);
        if (placemnt) vanT.setRotation(glm::slerp(vanT.rotation(), placemnt->rotation(), t));
        if (body) {
            body->setVelocity({0, 0, 0});
            body->setAngularVelocity({0, 0, 0});
        }
        elapsedTime += world().time().deltaTime;
        co_await eng::endOfFrame();
    }
    if (body) body->setVelocity({0, 0, 0});
    if (agent) agent->setEnabled(agentWasOn);
    world().service<eng::Timeline>().record("parked at site", {{"site", gameObject().name()}, {"glide", elapsedTime}});
    co_await eng::endOfFrame();
    crewOut();
}

void ObjectiveManager::crewOut() {
    arriving_ = false;
    VanController* van = VanController::instance;
    if (van && van->animator) van->animator->setTrigger("isOpening");
    PlayerController* boss = PlayerController::instance;
    if (boss) boss->GetOutOfVan();
    if (van) van->DropAllCrew(nullptr);
    if (GameManager::instance) GameManager::instance->gameInputEnabled = true;
    if (boss && boss->Rb) boss->Rb->isKinematic = false;
}

void ObjectiveManager::FireMoneyDebries() {
    PlayerController* boss = PlayerController::instance;
    if (!moneyDebries || !boss) return;
    eng::GameObject* cash = world().instantiate(moneyDebries, boss->transform().position(), glm::quat(1, 0, 0, 0),
                                                &boss->gameObject());
    if (!cash) return;
    cash->transform().setRotation(glm::quat(1, 0, 0, 0));
    world().destroy(cash, 2);
}

GETAWAY_COMPONENT(ObjectiveManager,
    field("cashAmount", &ObjectiveManager::cashAmount),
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
