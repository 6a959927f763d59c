// "game": the outcome and state of play, level counters (finalLevelNo: the towns), money and settings.
#include "app/report/ReportSection.hpp"
#include "game/state/GameManager.hpp"

// How the level ended so far: "won", "lost" or, while it runs, "playing" (or "idle" before the first move).
static const char* outcomeOf(const GameManager& gm) {
    if (gm.hasWon) return "won";
    if (gm.hasLost) return "lost";
    return gm.hasStarted ? "playing" : "idle";
}

static nlohmann::json gameSection(GameSession&) {
    const GameManager* gm = GameManager::instance;
    if (!gm) return nullptr;
    return {
        {"outcome", outcomeOf(*gm)},
        {"playingState", eng::EnumNames<GameManager::PlayingState>::names[std::size_t(gm->playingState)]},
        {"levelNo", gm->levelNo},
        {"levelNoText", gm->levelNoText},
        {"finalLevelNo", gm->finalLevelNo},
        {"groupLevel", gm->groupLevel},
        {"specialLevel", gm->specialLevel},
        {"currency", gm->currency},
        {"gameInputEnabled", gm->gameInputEnabled},
        {"hasStarted", gm->hasStarted},
        {"hasWon", gm->hasWon},
        {"hasLost", gm->hasLost},
        {"isSoundOn", gm->isSoundOn},
        {"isHapticOn", gm->isHapticOn},
    };
}

GETAWAY_REPORT_SECTION("game", gameSection);
