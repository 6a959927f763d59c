/*
 * Checks the XML form of the save record in both directions. Writing is compared byte for byte and
 * float by float, because the text has to match a fixed format exactly. Reading is tested for
 * tolerance, with unknown, missing or reordered elements, and for refusal, where a value of the
 * wrong form rejects the whole file with an error naming the culprit. Float text is the meeting
 * point: formatFloat and parseFloat must be exact inverses, or values would drift with each save
 * and load.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/state/SaveData.hpp"

namespace {

// The UTF-8 byte order mark, three bytes that come before the XML declaration in a written file.
const std::string kBom = "\xEF\xBB\xBF";

// Wraps the given elements in the exact header and root of a written file. It serves both as
// expected output and as the frame for broken input, so the caller supplies indentation and line
// breaks, and nothing follows the closing tag.
std::string fileWith(const std::string& saveDataChildren) {
    return kBom + "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SaveData xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n" +
           saveDataChildren + "</SaveData>";
}

} // namespace

TEST(SaveData, WritesAKnownRecordByteForByte) {
    // Fields left unset still appear with their defaults, such as CurrentVanHealthLevel 1 and
    // objectiveMaxNumber 0, and the elements keep a fixed order whatever the order of assignment
    // here.
    SaveData d;
    d.saveName = "progress";
    auto& p = d.playerSaveData;
    p.isSoundOn = true;
    p.CurrentCrewNumber = 3;
    p.PlayerWeaponDamage = 7.5f;
    p.VanHealth = 10000000;
    p.objectiveCompleted = 2;
    p.objectiveNumber = -1;
    p.CurrentWeaponDamageLevel = 4;
    p.levelNo = 2;
    p.levelNoText = 12;
    p.groupLevel = 11;
    p.specialLevel = 2;
    p.currency = 1234.56f;
    EXPECT_EQ(d.toXml(), fileWith("  <saveName>progress</saveName>\n"
                                  "  <playerSaveData>\n"
                                  "    <isSoundOn>true</isSoundOn>\n"
                                  "    <isHapticOn>false</isHapticOn>\n"
                                  "    <CurrentCrewNumber>3</CurrentCrewNumber>\n"
                                  "    <PlayerWeaponDamage>7.5</PlayerWeaponDamage>\n"
                                  "    <VanHealth>1E+07</VanHealth>\n"
                                  "    <objectiveCompleted>2</objectiveCompleted>\n"
                                  "    <objectiveNumber>-1</objectiveNumber>\n"
                                  "    <objectiveMaxNumber>0</objectiveMaxNumber>\n"
                                  "    <CurrentWeaponDamageLevel>4</CurrentWeaponDamageLevel>\n"
                                  "    <CurrentVanHealthLevel>1</CurrentVanHealthLevel>\n"
                                  "    <levelNo>2</levelNo>\n"
                                  "    <levelNoText>12</levelNoText>\n"
                                  "    <groupLevel>11</groupLevel>\n"
                                  "    <specialLevel>2</specialLevel>\n"
                                  "    <currency>1234.56</currency>\n"
                                  "  </playerSaveData>\n"));
    // A record without a name leaves the element out; text is escaped.
    SaveData unnamed;
    EXPECT_EQ(unnamed.toXml().find("saveName"), std::string::npos);
    unnamed.saveName = "a<b&c";
    EXPECT_NE(unnamed.toXml().find("<saveName>a&lt;b&amp;c</saveName>"), std::string::npos);
}

TEST(SaveData, FloatsTakeTheShortestOfSevenOrNineDigitsThatReadsBack) {
    struct Case {
        float v;
        const char* text;
    };
    // Seven digits are tried first. 12345678 would become 1.234568E+07, which reads back as
    // 12345680, so nine are used; 1.0000001f would shrink to 1 and needs 1.00000012. Small numbers
    // stay plain down to 0.0001 and take an exponent at 0.00001.
    const Case cases[] = {
        {0, "0"},
        {-0.0f, "-0"},
        {12.5f, "12.5"},
        {-2.5f, "-2.5"},
        {0.1f, "0.1"},
        {100, "100"},
        {1234567, "1234567"},
        {10000000, "1E+07"},
        {12345678, "12345678"},          // seven digits would not read back: nine, and no exponent below 1E+09
        {16777216, "16777216"},
        {1.0000001f, "1.00000012"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {0.000123f, "0.000123"},
        {3.4028235e38f, "3.40282347E+38"},
        {1.17549435e-38f, "1.17549435E-38"},
        {1e-45f, "1.401298E-45"},
        {INFINITY, "INF"},
        {-INFINITY, "-INF"},
        {NAN, "NaN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveData::formatFloat(c.v), c.text) << c.v;
        const auto back = SaveData::parseFloat(c.text);
        ASSERT_TRUE(back) << c.text;
        // NaN equals nothing, itself included, so it needs its own test. The others are compared
        // by bits, since == would let -0 pass for 0.
        if (std::isnan(c.v)) EXPECT_TRUE(std::isnan(*back));
        else EXPECT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(c.v)) << c.text;
    }
}

TEST(SaveData, EveryFloatReadsBackTheSame) {
    // A sweep over the bit patterns of all finite floats, both signs, every magnitude.
    for (std::uint64_t bits = 0; bits < 0x100000000ull; bits += 65521) {
        const float v = std::bit_cast<float>(std::uint32_t(bits));
        // Infinities and the many NaN patterns are left out; a NaN would not come back with the
        // same bits.
        if (!std::isfinite(v)) continue;
        const std::string text = SaveData::formatFloat(v);
        const auto back = SaveData::parseFloat(text);
        ASSERT_TRUE(back) << text;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(*back), std::uint32_t(bits)) << text;
        // The longest form has a sign, nine digits with a point, and a two-digit exponent:
        // -1.17549435E-38 is 15 characters.
        ASSERT_LE(text.size(), 15u) << text;
    }
}

TEST(SaveData, ReadsChildrenInAnyOrderIgnoresUnknownOnesAndKeepsDefaults) {
    // Each line bends one rule: blanks around a number, an unknown element with a child, 1 for
    // true, a negative infinity, and the name after the player data. There is no byte order mark
    // or namespace either.
    const std::string file = "<?xml version=\"1.0\"?>\n<SaveData>\n"
                             "  <playerSaveData>\n"
                             "    <currency> 1.5E+03 </currency>\n"
                             "    <shinyNewThing><deep>1</deep></shinyNewThing>\n"
                             "    <levelNo>3</levelNo>\n"
                             "    <isHapticOn>1</isHapticOn>\n"
                             "    <PlayerWeaponDamage>-INF</PlayerWeaponDamage>\n"
                             "  </playerSaveData>\n"
                             "  <comment>ignored</comment>\n"
                             "  <saveName>slot2</saveName>\n"
                             "</SaveData>";
    std::string error;
    const auto d = SaveData::fromXml(file, error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->saveName, "slot2");
    PlayerSaveData want;
    want.currency = 1500;
    want.levelNo = 3;
    want.isHapticOn = true;
    want.PlayerWeaponDamage = -INFINITY;
    EXPECT_EQ(d->playerSaveData, want);   // VanHealth, missing, stays 100

    // An empty root is a valid file in which everything is missing, so the result equals a new
    // record.
    const auto bare = SaveData::fromXml("<SaveData/>", error);
    ASSERT_TRUE(bare) << error;
    EXPECT_EQ(*bare, SaveData{});

    SaveData full;
    full.saveName = "x";
    full.playerSaveData.currency = 0.3f;
    full.playerSaveData.CurrentVanHealthLevel = 9;
    // An empty result never equals a record, so this also fails if the file is refused.
    EXPECT_EQ(SaveData::fromXml(full.toXml(), error), full);
}

TEST(SaveData, RefusesFilesItCannotRead) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;   // part of the error
    };
    // Text that is not well-formed is reported as a whole, a wrong root by its name, and a bad
    // value by its element. 99999999999 is a proper number but lies beyond the 2147483647 of a
    // 32-bit int, and inf is refused because the format spells it INF.
    const Case cases[] = {
        {"empty", "", "not XML"},
        {"cut short", fileWith("  <playerSaveData>\n    <levelNo>2</lev"), "not XML"},
        {"another root", "<Progress><levelNo>1</levelNo></Progress>", "Progress"},
        {"an integer that is not one", fileWith("<playerSaveData><levelNo>two</levelNo></playerSaveData>"), "levelNo"},
        {"an integer out of range", fileWith("<playerSaveData><levelNo>99999999999</levelNo></playerSaveData>"), "levelNo"},
        {"a fraction for an integer", fileWith("<playerSaveData><levelNo>2.5</levelNo></playerSaveData>"), "levelNo"},
        {"a bool that is not one", fileWith("<playerSaveData><isSoundOn>yes</isSoundOn></playerSaveData>"), "isSoundOn"},
        {"a decimal comma", fileWith("<playerSaveData><currency>12,5</currency></playerSaveData>"), "currency"},
        {"an empty number", fileWith("<playerSaveData><VanHealth/></playerSaveData>"), "VanHealth"},
        {"lower-case infinity", fileWith("<playerSaveData><VanHealth>inf</VanHealth></playerSaveData>"), "VanHealth"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(SaveData::fromXml(c.bytes, error)) << c.name;
        // Only a part of the message is compared, so its wording may change as long as it still
        // names the cause.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}
