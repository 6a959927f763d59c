/*
 * Turns an objective type into its name for the timeline.
 */
#include "game/objectives/ObjectivesData.hpp"

const char* ObjectivesData::typeName(ObjectiveType t) {
    const auto& names = eng::EnumNames<ObjectiveType>::names;
    // A negative value becomes a huge index, so it also yields "?".
    const auto i = static_cast<std::size_t>(t);
    return i < names.size() ? names[i] : "?";
}
