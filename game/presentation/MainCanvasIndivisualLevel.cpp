/*
 * Fills the level text a single time, once the save has loaded, and does not refresh it later.
 */
#include "game/presentation/MainCanvasIndivisualLevel.hpp"

#include "engine/scene/Codec.hpp"
#include "engine/ui/ClipPlayer.hpp"
#include "engine/ui/Text.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/SaveManager.hpp"

eng::Routine MainCanvasIndivisualLevel::startingRoutine() {
    // The condition is polled until it holds; testing the instance first keeps hasLoaded from
    // being read through a null pointer.
    co_await eng::until([] { return SaveManager::instance && SaveManager::instance->hasLoaded; });
    // The level reached, not the town played, which starts again at 1 after the last one.
    if (levelText && GameManager::instance) levelText->text = "Lv:" + std::to_string(GameManager::instance->levelNoText);
}

GETAWAY_COMPONENT(MainCanvasIndivisualLevel,
    field("levelText", &MainCanvasIndivisualLevel::levelText),
    field("scoreText", &MainCanvasIndivisualLevel::scoreText),
    field("scoreAnimation", &MainCanvasIndivisualLevel::scoreAnimation));
