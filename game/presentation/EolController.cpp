/*
 * Sets off the confetti from whichever comes first: the per-frame look at hasWon or the player's
 * entry into the trigger. Both check isTriggered and end in burst, which sets it.
 */
#include "game/presentation/EolController.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "game/state/GameManager.hpp"

EolController* EolController::instance = nullptr;

EolController::~EolController() {
    if (instance == this) instance = nullptr;
}

void EolController::onDestroy() {
    if (instance == this) instance = nullptr;
}

void EolController::onFrame() {
    if (!isTriggered && GameManager::instance && GameManager::instance->hasWon) burst("won");
}

void EolController::onTriggerEnter(eng::Collider& other) {
    if (other.gameObject().compareTag("Player") && !isTriggered) burst("walked in");
}

void EolController::burst(const char* cause) {
    // Set first and never reset here, so later frames and entries do nothing; a true value from
    // the scene data suppresses the burst altogether.
    isTriggered = true;
    if (confettiHolder) confettiHolder->setActive(true);
    world().service<eng::Timeline>().record("confetti", {{"at", gameObject().name()}, {"cause", cause}});
}

GETAWAY_COMPONENT(EolController,
    field("isTriggered", &EolController::isTriggered),
    field("confettiHolder", &EolController::confettiHolder));
