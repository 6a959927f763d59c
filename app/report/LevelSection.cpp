// "level": the level being played and whether its controller has opened it.
#include "app/report/ReportSection.hpp"
#include "game/presentation/LevelController.hpp"
#include "game/state/GameManager.hpp"

static nlohmann::json levelSection(GameSession&) {
    const GameManager* gm = GameManager::instance;
    if (!gm) return nullptr;
    nlohmann::json j = {{"levelNo", gm->levelNo}, {"hasLoadedLevel", gm->hasLoadedLevel}};
    if (const LevelController* level = LevelController::instance)
        j["playerPos"] = jsonVec(level->playerPos);
    return j;
}

GETAWAY_REPORT_SECTION("level", levelSection);
