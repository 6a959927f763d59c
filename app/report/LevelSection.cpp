// "level": the level being played, whether its controller has opened it, and what the spawner built:
// the level object, the theme and the environment set.
#include "app/report/ReportSection.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/presentation/LevelController.hpp"
#include "game/presentation/LevelManager.hpp"
#include "game/state/GameManager.hpp"

// Reads what the spawner has built so far; the object, theme and environment each become null on
// their own when not there.
static nlohmann::json spawnerFields(const LevelManager& spawner) {
    nlohmann::json j;
    j["levelIndex"] = spawner.spawnedLevelIndex();
    j["levelObject"] = spawner.spawnedLevel() ? nlohmann::json(spawner.spawnedLevel()->name()) : nlohmann::json(nullptr);
    // A negative index means no theme was applied. It has to be tested before the cast, since -1
    // as a size_t would be a huge index; the environment below follows the same rule.
    const int t = spawner.appliedThemeIndex();
    j["theme"] = t >= 0 ? nlohmann::json(spawner.levelTheme[std::size_t(t)].themeName) : nlohmann::json(nullptr);
    const int e = spawner.spawnedEnvironmentIndex();
    j["environment"] = e >= 0 ? nlohmann::json(spawner.environments[std::size_t(e)].environmentName) : nlohmann::json(nullptr);
    return j;
}

static nlohmann::json levelSection(GameSession&) {
    const GameManager* gm = GameManager::instance;
    if (!gm) return nullptr;
    nlohmann::json j = {{"levelNo", gm->levelNo}, {"hasLoadedLevel", gm->hasLoadedLevel}};
    if (const LevelController* level = LevelController::instance)
        j["playerPos"] = jsonVec(level->playerPos);
    // Merges the spawner's keys into the same flat object. Without a spawner those keys are absent
    // rather than null, and update would overwrite a key of the same name.
    if (const LevelManager* spawner = LevelManager::instance) j.update(spawnerFields(*spawner));
    return j;
}

GETAWAY_REPORT_SECTION("level", levelSection);
