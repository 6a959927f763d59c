#include "game/player/PlayerController.hpp"

#include "engine/scene/Codec.hpp"

PlayerController* PlayerController::instance = nullptr;

PlayerController::~PlayerController() {
    if (instance == this) instance = nullptr;
}

void PlayerController::onDestroy() {
    if (instance == this) instance = nullptr;
}

GETAWAY_COMPONENT(PlayerController,
    field("controlType", &PlayerController::controlType),
    field("isTouched", &PlayerController::isTouched));
