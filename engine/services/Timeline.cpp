/*
 * Appends milestones in call order, stamped with the world's scaled time, and builds JSON from
 * them on request.
 */
#include "engine/services/Timeline.hpp"

#include <algorithm>

namespace eng {

void Timeline::record(std::string event, nlohmann::json fields) {
    TimelineEntry e;
    e.t = world_.time().time;
    e.event = std::move(event);
    // Null, or anything else that is not an object, leaves the entry's fields empty.
    if (fields.is_object()) {
        // toJson() copies the fields over its own "t" and "event", which these keys would replace.
        fields.erase("t");
        fields.erase("event");
        e.fields = std::move(fields);
    }
    entries_.push_back(std::move(e));
}

nlohmann::json Timeline::toJson() const {
    nlohmann::json out = nlohmann::json::array();
    for (const TimelineEntry& e : entries_) {
        nlohmann::json j = {{"t", e.t}, {"event", e.event}};
        for (const auto& [key, value] : e.fields.items()) j[key] = value;
        out.push_back(std::move(j));
    }
    return out;
}

std::size_t Timeline::count(std::string_view event) const {
    return std::size_t(std::count_if(entries_.begin(), entries_.end(),
                                     [&](const TimelineEntry& e) { return e.event == event; }));
}

} // namespace eng
