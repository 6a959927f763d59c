/*
 * Turns the boss's entry into the volume into a state change on the van, which carries out the
 * ride itself.
 */
#include "game/player/RideTrigger.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/scene/Codec.hpp"
#include "game/player/VanController.hpp"

RideTrigger* RideTrigger::instance = nullptr;

RideTrigger::~RideTrigger() {
    if (instance == this) instance = nullptr;
}

void RideTrigger::onDestroy() {
    if (instance == this) instance = nullptr;
}

void RideTrigger::onTriggerEnter(eng::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    VanController* van = VanController::instance;
    if (!van || !van->awaiting) return;
    van->_vanState = VanController::VanState::OnRiding;
    // Cleared so that entering again does nothing until the van next awaits him.
    van->awaiting = false;
    if (CurrentBorders) CurrentBorders->setActive(false);
}

GETAWAY_COMPONENT(RideTrigger, field("CurrentBorders", &RideTrigger::CurrentBorders));
