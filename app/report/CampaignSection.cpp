// "campaign": the whole run level by level, read from the timeline's lasting entries (a level's
// start, restart and outcome), which no run is too long for. A level is in play from the start
// of the program or the restart that loaded it until it is won or lost; a restart before either
// (from the pause menu) abandons it. Each play gives its level number, the game seconds it took and
// how it ended: "won", "lost", "restarted" or, for the one still going on, "playing".
#include <optional>

#include "app/GameSession.hpp"
#include "app/report/ReportSection.hpp"
#include "engine/services/Timeline.hpp"
#include "game/state/GameManager.hpp"

namespace {

struct Play {
    int level = 0;   // 0 until an entry names it
    double start = 0;
    double seconds = 0;
    const char* ended = "playing";
};

nlohmann::json playJson(const Play& p) { return {{"level", p.level}, {"seconds", p.seconds}, {"ended", p.ended}}; }

bool isOutcome(const std::string& event) { return event == "level won" || event == "level lost"; }

} // namespace

static nlohmann::json campaignSection(GameSession& s) {
    const GameManager* gm = GameManager::instance;
    if (!gm) return nullptr;
    const auto& timeline = s.world().service<eng::Timeline>();
    nlohmann::json levels = nlohmann::json::array();
    int won = 0, lost = 0, restarts = 0;
    std::optional<Play> current = Play{};   // the first level is in play from the start
    auto close = [&](double t, const char* ended) {
        current->seconds = t - current->start;
        current->ended = ended;
        levels.push_back(playJson(*current));
        current.reset();
    };
    for (const eng::TimelineEntry& e : timeline.lasting()) {
        const bool names = e.event == "level started" || isOutcome(e.event);
        if (current && current->level == 0 && names) current->level = e.fields.value("level", 0);
        if (isOutcome(e.event) && current) {   // a second outcome of the same play adds nothing
            const bool win = e.event == "level won";
            (win ? won : lost) += 1;
            close(e.t, win ? "won" : "lost");
        } else if (e.event == "level restarted") {
            const int level = e.fields.value("level", 0);
            ++restarts;
            if (current) {
                // Not won, so the counters have not moved: the restart replays the abandoned level.
                if (current->level == 0) current->level = level;
                close(e.t, "restarted");
            }
            current = Play{level, e.t};
        }
    }
    if (current) {
        if (current->level == 0) current->level = gm->levelNo;
        current->seconds = s.world().time().time - current->start;
        levels.push_back(playJson(*current));
    }
    return {{"levelsWon", won}, {"levelsLost", lost}, {"restarts", restarts}, {"levels", std::move(levels)}};
}

GETAWAY_REPORT_SECTION("campaign", campaignSection);
