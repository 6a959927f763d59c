/*
 * Wraps and unwraps the "Items" record for the header's templates; text that fails to parse gives
 * null instead of an exception, which FromJson turns into an empty vector.
 */
#include "game/state/JsonUtilityArrays.hpp"

nlohmann::json JsonUtilityArrays::itemsOf(std::string_view json) {
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object()) return nullptr;
    auto it = j.find("Items");
    if (it == j.end() || !it->is_array()) return nullptr;
    return std::move(*it);
}

std::string JsonUtilityArrays::wrap(nlohmann::json items, bool prettyPrint) {
    nlohmann::json wrapper = nlohmann::json::object();
    wrapper["Items"] = std::move(items);
    return wrapper.dump(prettyPrint ? 4 : -1);
}
