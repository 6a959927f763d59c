#pragma once
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/World.hpp"

namespace eng {

// One milestone of play: the scaled game time, the event's name and whatever the event carries
// ("who", "by", "group"...), as a flat JSON object.
struct TimelineEntry {
    double t = 0;
    std::string event;
    nlohmann::json fields = nlohmann::json::object();
};

// The milestones of a game, in the order they happen: a unit died, a gang was alerted, a level was
// won. The game's components write them; the report reads them. Entries survive scene reloads, so a
// run that restarts a level keeps its earlier milestones.
//
// A game left running for hours makes tens of thousands of them, so only the latest kRecentEntries
// are kept (an hour of play is under that); the counts of every event stay whole. Entries recorded
// as lasting (a level's start and end, one or two a level) are kept for the whole run besides.
class Timeline : public WorldService {
public:
    static constexpr std::size_t kRecentEntries = 5000;
    enum class Keep { Recent, Always };

    explicit Timeline(World& world) : world_(world) {}

    // `fields` must be a JSON object (or null for none); its keys "t" and "event" are ignored.
    void record(std::string event, nlohmann::json fields = nullptr, Keep keep = Keep::Recent);

    // The latest entries, oldest first.
    const std::deque<TimelineEntry>& entries() const { return recent_; }
    // Every entry recorded with Keep::Always, oldest first, however old.
    const std::vector<TimelineEntry>& lasting() const { return lasting_; }
    // How many of the oldest entries no longer are in entries().
    std::size_t dropped() const { return dropped_; }
    // The entries as report JSON: [{"t": 1.5, "event": "unit died", "who": ...}, ...].
    nlohmann::json toJson() const;
    // How many entries of the whole run carry this event name, dropped ones too.
    std::size_t count(std::string_view event) const;

private:
    World& world_;
    std::deque<TimelineEntry> recent_;
    std::vector<TimelineEntry> lasting_;
    std::map<std::string, std::size_t, std::less<>> counts_;
    std::size_t dropped_ = 0;
};

} // namespace eng
