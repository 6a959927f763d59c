/*
 * Switches on the targets bar of one level by its index, and does not switch off any other bar. A
 * negative or too large index, or an empty entry, changes nothing and yields false.
 */
#include "game/objectives/TargetsBarController.hpp"

#include "engine/scene/Codec.hpp"

TargetsBarController* TargetsBarController::Instance = nullptr;

TargetsBarController::~TargetsBarController() {
    if (Instance == this) Instance = nullptr;
}

void TargetsBarController::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

bool TargetsBarController::ShowLevelTargets(int levelIndex) {
    if (levelIndex < 0 || std::size_t(levelIndex) >= levelTargets.size() || !levelTargets[std::size_t(levelIndex)])
        return false;
    levelTargets[std::size_t(levelIndex)]->setActive(true);
    return true;
}

GETAWAY_COMPONENT(TargetsBarController, field("levelTargets", &TargetsBarController::levelTargets));
