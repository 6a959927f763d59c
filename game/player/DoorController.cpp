/*
 * Turns each pass of the player-tagged object through the door trigger into a leaving or a
 * homecoming. PlayerIsOut is the memory of which side the boss is on, and the arrow target is
 * chosen last, after his state has changed.
 */
#include "game/player/DoorController.hpp"

#include <glm/glm.hpp>

#include "engine/physics/Collider.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "game/objectives/ObjectivesPanelManager.hpp"
#include "game/player/PlayerController.hpp"
#include "game/player/VanController.hpp"

void DoorController::onTriggerEnter(eng::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    PlayerController* boss = PlayerController::instance;
    // Leaving before the flip keeps PlayerIsOut unchanged when there is no boss to tell.
    if (!boss) return;
    if (PlayerIsOut) {
        PlayerIsOut = false;
        boss->SetInMansion();
        VanController* van = VanController::instance;
        // The comparison is strict: a van 12 away is brought back, one exactly 10 away stays.
        if (van && glm::distance(van->transform().position(), transform().position()) > kVanResetDistance) {
            van->ResetCar();
            world().log().write("carIsREset");
        }
    } else {
        boss->SetOutMansion();
        PlayerIsOut = true;
        milestone("left mansion");
    }
    chooseArrowTarget();
}

void DoorController::milestone(const char* event) { world().service<eng::Timeline>().record(event); }

void DoorController::chooseArrowTarget() {
    if (ObjectivesPanelManager::instance) ObjectivesPanelManager::instance->CheckArrow();
}

GETAWAY_COMPONENT(DoorController, field("PlayerIsOut", &DoorController::PlayerIsOut));
