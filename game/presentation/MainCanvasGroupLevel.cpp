#include "game/presentation/MainCanvasGroupLevel.hpp"

#include "engine/scene/Codec.hpp"
#include "engine/ui/ClipPlayer.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/player/PlayerController.hpp"
#include "game/presentation/LevelController.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/SaveManager.hpp"

eng::Routine MainCanvasGroupLevel::startingRoutine() {
    co_await eng::until([] { return SaveManager::instance && SaveManager::instance->hasLoaded; });
    if (!GameManager::instance) co_return;
    colourIndicators();
    if (levelText) levelText->text = "Lv " + std::to_string(GameManager::instance->levelNoText);
}

// The row and the text show the level the player has reached, which counts on over every win, as
// the row's numbers (from the group's first level) do. The town played (levelNo) starts again at 1
// after the last town: shown, a player in the second round would read his progress as lost.
void MainCanvasGroupLevel::colourIndicators() {
    const GameManager& gm = *GameManager::instance;
    for (std::size_t i = 0; i < levelIndicator.size(); ++i) {
        if (!levelIndicator[i]) continue;
        auto* label = levelIndicator[i]->getComponentInChildren<eng::Text>();
        if (!label) continue;
        const long long number = (long long)i + gm.groupLevel;   // wide: any int plus the row's place fits
        label->text = std::to_string(number);
        // Each indicator's look follows the number its label shows.
        auto* image = levelIndicator[i]->getComponent<eng::Image>();
        if (image && levelImages.size() >= 3)
            image->sprite = levelImages[number < gm.levelNoText ? 0 : number == gm.levelNoText ? 1 : 2];
    }
}

void MainCanvasGroupLevel::onFrame() {
    if (!levelBar || !PlayerController::instance) return;
    // The HUD outlives the towns, each of which runs over z of its own.
    if (const LevelController* level = LevelController::instance; level && level->levelBarRange.x != level->levelBarRange.y) {
        // The range is copied every frame, ahead of the value, so a level that appears after the
        // HUD takes effect on the next frame.
        levelBar->minValue = level->levelBarRange.x;
        levelBar->maxValue = level->levelBarRange.y;
    }
    levelBar->setValue(PlayerController::instance->transform().position().z);
}

GETAWAY_COMPONENT(MainCanvasGroupLevel,
    field("levelImages", &MainCanvasGroupLevel::levelImages),
    field("levelIndicator", &MainCanvasGroupLevel::levelIndicator),
    field("levelText", &MainCanvasGroupLevel::levelText),
    field("levelBar", &MainCanvasGroupLevel::levelBar),
    field("scoreText", &MainCanvasGroupLevel::scoreText),
    field("scoreAnimation", &MainCanvasGroupLevel::scoreAnimation));
