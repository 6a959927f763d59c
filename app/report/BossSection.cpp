// "boss": where the boss is, which way his figure faces, his situation, his fight and his arrow.
#include "app/report/ReportSection.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/player/PlayerController.hpp"

static nlohmann::json bossSection(GameSession&) {
    const PlayerController* boss = PlayerController::instance;
    if (!boss) return nullptr;
    // Health reads 0 when the boss has no controller too, so a 0 here does not by itself mean he
    // is dead; isDead tells that.
    nlohmann::json j = {
        {"position", jsonVec(boss->transform().position())},
        {"onFoot", boss->onFoot},
        {"inMansion", boss->inMansion},
        {"health", boss->controller ? boss->controller->health : 0.0f},
        {"isTouched", boss->isTouched},
        {"isEngaging", boss->isEngaging},
        {"isDead", boss->isDead},
        {"cantFight", boss->cantFight},
    };
    const GM_Controller* target = boss->_target;
    // The null is wrapped in json because both branches of the conditional need one type. These
    // two keys are present even with no target.
    j["target"] = target ? nlohmann::json(target->gameObject().name()) : nlohmann::json(nullptr);
    j["arrowTarget"] = boss->arrowTarget ? nlohmann::json(boss->arrowTarget->gameObject().name()) : nlohmann::json(nullptr);
    // Facing and velocity, unlike the targets, are left out when their source is unset, so a
    // reader has to check for the key.
    if (boss->characterHolder) j["facing"] = jsonVec(boss->characterHolder->forward());
    if (boss->Rb) j["velocity"] = jsonVec(boss->Rb->velocity());
    return j;
}

GETAWAY_REPORT_SECTION("boss", bossSection);
