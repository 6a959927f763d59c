#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/World.hpp"

namespace eng {

// One event for the publisher: its name, the level number for the events that carry one, and the
// scaled game time (seconds since the world started) when it was sent.
struct AnalyticsEvent {
    std::string name;
    std::optional<int> level;
    double time = 0;
};

// The publisher's analytics. The game sends the five events below; a sink decides where they go
// (the program appends them to analytics.jsonl in the data directory; tests collect them). Without
// a sink, events go nowhere.
//
// Event names: "gameplay_started", "level_started" (with level), "level_completed", "level_failed",
// "game_ended".
class Analytics : public WorldService {
public:
    using Sink = std::function<void(const AnalyticsEvent&)>;

    explicit Analytics(World& world) : world_(world) {}

    void gameplayStarted();
    void levelStarted(int levelNo);
    void levelCompleted();
    void levelFailed();
    void gameEnded();

    void setSink(Sink sink) { sink_ = std::move(sink); }

    // A sink that appends one JSON object per line to a file, flushed at once:
    //     {"event":"level_started","level":1,"time":2.5}
    // The file is never opened through a link and must be a regular file. Events that cannot be
    // written (no such file can be made, the disk is full) are dropped: the first loss is logged, and
    // once more when writing works again.
    static Sink appendJsonLines(std::filesystem::path file, Log& log);

private:
    void send(const char* name, std::optional<int> level = std::nullopt);

    World& world_;
    Sink sink_;
};

} // namespace eng
