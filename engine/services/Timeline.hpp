#pragma once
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

// The milestones of a whole game, in the order they happen: a unit died, a gang was alerted, a level
// was won. The game's components write them; the report reads them. Entries survive scene reloads,
// so a run that restarts a level keeps its earlier milestones.
class Timeline : public WorldService {
public:
    explicit Timeline(World& world) : world_(world) {}

    // `fields` must be a JSON object (or null for none); its keys "t" and "event" are ignored.
    void record(std::string event, nlohmann::json fields = nullptr);

    const std::vector<TimelineEntry>& entries() const { return entries_; }
    // The entries as report JSON: [{"t": 1.5, "event": "unit died", "who": ...}, ...].
    nlohmann::json toJson() const;
    // How many entries carry this event name.
    std::size_t count(std::string_view event) const;

private:
    World& world_;
    std::vector<TimelineEntry> entries_;
};

} // namespace eng
