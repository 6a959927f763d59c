#include "game/presentation/LevelController.hpp"

#include "engine/scene/Codec.hpp"
#include "game/objectives/UpgradesManager.hpp"
#include "game/player/PlayerController.hpp"
#include "game/presentation/CameraHolder.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "game/state/GameManager.hpp"

LevelController* LevelController::instance = nullptr;

LevelController::~LevelController() {
    if (instance == this) instance = nullptr;
}

void LevelController::onDestroy() {
    if (instance == this) instance = nullptr;
}

void LevelController::onStart() {
    if (PlayerController::instance) PlayerController::instance->transform().setPosition(playerPos);
    placeCameraRig();
    if (GameManager::instance) GameManager::instance->gameInputEnabled = true;
    if (PlayerController::instance) PlayerController::instance->SetArrowTarget();
    if (GameManager::instance) GameManager::instance->hasLoadedLevel = true;
}

// The rig belongs to the scene, which every town shares, and stands where the scene put it; a town
// whose boss starts elsewhere would open on a camera gliding over from there. The rig so starts on
// the boss it follows, as a rig placed with its own town would.
void LevelController::placeCameraRig() {
    CameraHolder* rig = CameraHolder::instance;
    if (!rig || !rig->isFollowing || !PlayerController::instance) return;
    if (rig->target && rig->target.get() != &PlayerController::instance->transform()) return;
    rig->transform().setPosition(playerPos);
}

void LevelController::refreshUpgradeOffers() {
    if (UpgradesManager::Instance) UpgradesManager::Instance->CheckAvalibailty();
}

void LevelController::OpenUpgradePanel() {
    refreshUpgradeOffers();
    if (MainCanvas::instance && MainCanvas::instance->UpgradePanel) MainCanvas::instance->UpgradePanel->setActive(true);
}

GETAWAY_COMPONENT(LevelController,
    field("playerPos", &LevelController::playerPos),
    field("maxCrew", &LevelController::maxCrew, range(0, 1000)),
    field("levelBarRange", &LevelController::levelBarRange),
    field("objectivesDatas", &LevelController::objectivesDatas),
    op("OpenUpgradePanel", &LevelController::OpenUpgradePanel));
