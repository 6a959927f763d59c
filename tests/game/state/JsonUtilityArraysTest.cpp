/*
 * Checks that a list of rows survives the trip to JSON and back inside an object with one "Items"
 * array, and that unusable text yields an empty list.
 */
#include <gtest/gtest.h>

#include "game/state/JsonUtilityArrays.hpp"

namespace {

struct PriceRow {
    std::string name;
    int price = 0;
    bool operator==(const PriceRow&) const = default;
};
// Must stand in the namespace of PriceRow, where the JSON library finds its conversions by
// argument-dependent lookup.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PriceRow, name, price)

} // namespace

TEST(JsonUtilityArrays, WrapsTheArrayInItemsBothWays) {
    const std::vector<PriceRow> rows{{"crew", 100}, {"van", 250}};
    const std::string compact = JsonUtilityArrays::ToJson(rows);
    EXPECT_EQ(compact, R"({"Items":[{"name":"crew","price":100},{"name":"van","price":250}]})");
    EXPECT_EQ(JsonUtilityArrays::FromJson<PriceRow>(compact), rows);

    const std::string pretty = JsonUtilityArrays::ToJson(rows, true);
    EXPECT_EQ(pretty.substr(0, 16), "{\n    \"Items\": [");
    EXPECT_EQ(JsonUtilityArrays::FromJson<PriceRow>(pretty), rows);
    EXPECT_EQ(JsonUtilityArrays::ToJson(std::vector<PriceRow>{}), R"({"Items":[]})");
}

TEST(JsonUtilityArrays, TextWithoutAnItemsArrayGivesNothing) {
    // The key is case-sensitive, and one bad row empties the whole result.
    for (const char* text : {"", "not json", "[1, 2]", R"({"items": []})", R"({"Items": 3})", R"({"Items": [{"price": "x"}]})"})
        EXPECT_TRUE(JsonUtilityArrays::FromJson<PriceRow>(text).empty()) << text;
}
