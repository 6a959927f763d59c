/*
 * Files each milestone in a queue of bounded length, with a copy in a lasting list when asked, and
 * tallies names separately, so count() still includes entries that toJson() can no longer list.
 */
#include "engine/services/Timeline.hpp"

namespace eng {

void Timeline::record(std::string event, nlohmann::json fields, Keep keep) {
    TimelineEntry e;
    e.t = world_.time().time;
    e.event = std::move(event);
    if (fields.is_object()) {
        // toJson() copies the fields over its own keys, so one left here would replace the real
        // time or name.
        fields.erase("t");
        fields.erase("event");
        e.fields = std::move(fields);
    }
    ++counts_[e.event];
    if (keep == Keep::Always) lasting_.push_back(e);
    recent_.push_back(std::move(e));
    if (recent_.size() > kRecentEntries) {
        recent_.pop_front();
        ++dropped_;
    }
}

nlohmann::json Timeline::toJson() const {
    nlohmann::json out = nlohmann::json::array();
    for (const TimelineEntry& e : recent_) {
        nlohmann::json j = {{"t", e.t}, {"event", e.event}};
        for (const auto& [key, value] : e.fields.items()) j[key] = value;
        out.push_back(std::move(j));
    }
    return out;
}

std::size_t Timeline::count(std::string_view event) const {
    const auto it = counts_.find(event);
    return it == counts_.end() ? 0 : it->second;
}

} // namespace eng
