#include "game/presentation/LevelController.hpp"

#include "engine/scene/Codec.hpp"
#include "game/player/PlayerController.hpp"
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
    if (GameManager::instance) GameManager::instance->gameInputEnabled = true;
    if (PlayerController::instance) PlayerController::instance->SetArrowTarget();
    if (GameManager::instance) GameManager::instance->hasLoadedLevel = true;
}

void LevelController::OpenUpgradePanel() {
    refreshUpgradeOffers();
    if (MainCanvas::instance && MainCanvas::instance->UpgradePanel) MainCanvas::instance->UpgradePanel->setActive(true);
}

GETAWAY_COMPONENT(LevelController,
    field("playerPos", &LevelController::playerPos),
    field("maxCrew", &LevelController::maxCrew),
    op("OpenUpgradePanel", &LevelController::OpenUpgradePanel));
