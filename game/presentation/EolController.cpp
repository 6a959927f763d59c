/*
 * Sets off the confetti once, when an object tagged Player enters the trigger, and records the
 * moment on the timeline.
 */
#include "game/presentation/EolController.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"

EolController* EolController::instance = nullptr;

EolController::~EolController() {
    if (instance == this) instance = nullptr;
}

void EolController::onDestroy() {
    if (instance == this) instance = nullptr;
}

void EolController::onTriggerEnter(eng::Collider& other) {
    if (!other.gameObject().compareTag("Player") || isTriggered) return;
    // Never cleared here, so later entries are ignored; as a registered field it can also start
    // out true.
    isTriggered = true;
    if (confettiHolder) confettiHolder->setActive(true);
    // Recorded even when no confetti holder is set.
    world().service<eng::Timeline>().record("confetti", {{"at", gameObject().name()}});
}

GETAWAY_COMPONENT(EolController,
    field("isTriggered", &EolController::isTriggered),
    field("confettiHolder", &EolController::confettiHolder));
