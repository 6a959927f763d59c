#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Reads and writes a JSON array of records by wrapping it in a record with one field, "Items":
//     {"Items":[{...},{...}]}
// T needs nlohmann's to_json and from_json (NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE, for instance).
class JsonUtilityArrays {
public:
    JsonUtilityArrays() = delete;

    // The items of a wrapped array; empty when the text is not JSON, has no "Items" array, or an
    // item is not a T.
    template <class T> static std::vector<T> FromJson(std::string_view json);

    // The wrapped array; pretty printing indents by four spaces.
    template <class T> static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false);

private:
    static nlohmann::json itemsOf(std::string_view json);   // the "Items" array, or null
    static std::string wrap(nlohmann::json items, bool prettyPrint);
};

template <class T> std::vector<T> JsonUtilityArrays::FromJson(std::string_view json) {
    const nlohmann::json items = itemsOf(json);
    if (items.is_null()) return {};
    try {
        return items.get<std::vector<T>>();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

template <class T> std::string JsonUtilityArrays::ToJson(const std::vector<T>& array, bool prettyPrint) {
    return wrap(nlohmann::json(array), prettyPrint);
}
