// "boss": where the boss is, which way his figure faces and his situation.
#include "app/report/ReportSection.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "game/player/PlayerController.hpp"

static nlohmann::json bossSection(GameSession&) {
    const PlayerController* boss = PlayerController::instance;
    if (!boss) return nullptr;
    nlohmann::json j = {
        {"position", jsonVec(boss->transform().position())},
        {"onFoot", boss->onFoot},
        {"inMansion", boss->inMansion},
        {"health", 0},   // the boss's unit (health, health bar) comes with the combat subsystem
        {"isTouched", boss->isTouched},
    };
    if (boss->characterHolder) j["facing"] = jsonVec(boss->characterHolder->forward());
    if (boss->Rb) j["velocity"] = jsonVec(boss->Rb->velocity());
    return j;
}

GETAWAY_REPORT_SECTION("boss", bossSection);
