#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/Codec.hpp"
#include "game/state/PlayerSaveData.hpp"

// The root record of the save file: the save's name (the file name without ".save") and the progress.
struct SaveData {
    std::string saveName;
    PlayerSaveData playerSaveData;

    bool operator==(const SaveData&) const = default;

    // The file's bytes: UTF-8 with a byte-order mark, the XML declaration, root SaveData with the
    // xsd and xsi namespace declarations, two-space indentation, fields in declaration order, no
    // line break after the last line. docs/save-file.md shows a whole file.
    std::string toXml() const;

    // Reads the file's bytes. Children may come in any order; unknown elements are ignored and
    // missing ones keep the defaults of a new record. Nothing, with the reason in `error`, for text
    // that is not XML, another root element, or a value that does not parse. Text comes back as valid
    // UTF-8: a byte that is no part of a UTF-8 character becomes U+FFFD. Entities are not expanded.
    static std::optional<SaveData> fromXml(std::string_view bytes, std::string& error);

    // Why a save name cannot name a file in the data directory, or "" when it can. A name is plain:
    // 1 to 64 of the portable file-name characters (letters, digits, '.', '_', '-'), first neither
    // '.' nor '-'.
    static std::string nameProblem(const std::string& name);
    // The same rule for the name in level data.
    static std::string checkName(const nlohmann::json& name);

    // Numbers as the file writes them, whatever the locale: shortest of 7 or 9 significant digits
    // that reads back the same float, "." as separator, exponent form (1E+07, 1E-05) outside
    // 1E-05 < |v| < 10^digits, and INF, -INF, NaN.
    static std::string formatFloat(float v);
    static std::optional<float> parseFloat(std::string_view text);
};

GETAWAY_RECORD(SaveData,
    field("saveName", &SaveData::saveName, &SaveData::checkName),
    field("playerSaveData", &SaveData::playerSaveData));
