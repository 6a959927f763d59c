#include "engine/services/Analytics.hpp"

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

namespace eng {

void Analytics::gameplayStarted() { send("gameplay_started"); }
void Analytics::levelStarted(int levelNo) { send("level_started", levelNo); }
void Analytics::levelCompleted() { send("level_completed"); }
void Analytics::levelFailed() { send("level_failed"); }
void Analytics::gameEnded() { send("game_ended"); }

void Analytics::send(const char* name, std::optional<int> level) {
    if (sink_) sink_({name, level, world_.time().time});
}

Analytics::Sink Analytics::appendJsonLines(std::filesystem::path file, Log& log) {
    struct State {
        std::ofstream out;
        bool reported = false;
    };
    auto state = std::make_shared<State>();
    return [state, file = std::move(file), &log](const AnalyticsEvent& e) {
        if (!state->out.is_open()) state->out.open(file, std::ios::binary | std::ios::app);
        if (!state->out) {
            if (!std::exchange(state->reported, true)) log.write("Analytics: cannot append to " + file.string());
            return;
        }
        nlohmann::json line;
        line["event"] = e.name;
        if (e.level) line["level"] = *e.level;
        line["time"] = e.time;
        state->out << line.dump() << '\n';
        state->out.flush();
    };
}

} // namespace eng
