// "autopilot": what the player made of code is doing (its phase and goal), how long it has made no
// progress toward that goal, the levels it has won and lost, whether it gave up, and every episode
// it was stuck for the watch's limit: the goal, where the boss and the van were, when and how long.
#include "app/GameSession.hpp"
#include "app/report/ReportSection.hpp"

static nlohmann::json autopilotSection(GameSession& s) {
    const Autopilot* pilot = s.autopilot();
    if (!pilot) return nullptr;
    const StuckWatch& watch = pilot->stuckWatch();
    nlohmann::json episodes = nlohmann::json::array();
    for (const StuckWatch::Episode& e : watch.episodes())
        episodes.push_back({{"goal", e.goal}, {"boss", jsonVec(e.boss)}, {"van", jsonVec(e.van)}, {"t", e.at},
                            {"seconds", e.seconds}, {"over", e.over}});
    return {
        {"phase", Autopilot::phaseName(pilot->phase())},
        {"goal", pilot->goal()},
        {"stuckFor", watch.stuckFor()},
        {"rounds", pilot->rounds()},
        {"levelsWon", pilot->levelsWon()},
        {"levelsLost", pilot->levelsLost()},
        {"gaveUp", pilot->gaveUp()},
        {"stuck", episodes},
    };
}

GETAWAY_REPORT_SECTION("autopilot", autopilotSection);
