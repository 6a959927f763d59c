/*
 * Turns a save record into XML and back, with one table, kFields, driving both directions. toXml
 * walks the table and prints each member through valueText; fromXml looks each element's name up
 * in it and hands the text to readValue, which picks the parser by the member's type. The helpers
 * use std::from_chars and digit strings, so the C locale has no effect on numbers. A field missing
 * from the table would be neither written nor read.
 */
#include "game/state/SaveData.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <variant>

#include <pugixml.hpp>

#include "game/state/DecimalDigits.hpp"

namespace {

using Member = std::variant<bool PlayerSaveData::*, int PlayerSaveData::*, float PlayerSaveData::*>;

// Ties an element name to a pointer to member. The variant holds one of three member types, and
// std::visit later recovers which, so a field of a fourth type needs a new alternative plus a
// branch in valueText and readValue.
struct FieldRow {
    const char* name;
    Member member;
};

// The file's order.
const FieldRow kFields[] = {
    {"isSoundOn", &PlayerSaveData::isSoundOn},
    {"isHapticOn", &PlayerSaveData::isHapticOn},
    {"CurrentCrewNumber", &PlayerSaveData::CurrentCrewNumber},
    {"PlayerWeaponDamage", &PlayerSaveData::PlayerWeaponDamage},
    {"VanHealth", &PlayerSaveData::VanHealth},
    {"objectiveCompleted", &PlayerSaveData::objectiveCompleted},
    {"objectiveNumber", &PlayerSaveData::objectiveNumber},
    {"objectiveMaxNumber", &PlayerSaveData::objectiveMaxNumber},
    {"CurrentWeaponDamageLevel", &PlayerSaveData::CurrentWeaponDamageLevel},
    {"CurrentVanHealthLevel", &PlayerSaveData::CurrentVanHealthLevel},
    {"levelNo", &PlayerSaveData::levelNo},
    {"levelNoText", &PlayerSaveData::levelNoText},
    {"groupLevel", &PlayerSaveData::groupLevel},
    {"specialLevel", &PlayerSaveData::specialLevel},
    {"currency", &PlayerSaveData::currency},
};

std::string_view trimmed(std::string_view s) {
    const char* ws = " \t\r\n";
    const auto b = s.find_first_not_of(ws);
    // Blank text must leave here: substr with npos as its start would throw.
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::optional<bool> parseBool(std::string_view s) {
    s = trimmed(s);
    if (s == "true" || s == "1") return true;
    if (s == "false" || s == "0") return false;
    return std::nullopt;
}

// Accepts the whole trimmed text or nothing. from_chars takes no leading '+', so that is removed
// first; it also stops quietly at the first character that is no digit, so "12x" is refused only
// by comparing r.ptr with the end. A value too big for int comes back as an error in r.ec.
std::optional<int> parseInt(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Length of the UTF-8 character at the start of s, or 0 when it is not one (overlong forms,
// surrogates and values past U+10FFFF are not).
std::size_t utf8Length(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    // Bounds for the second byte, which some lead bytes narrow: after E0 a byte below A0 would be
    // an overlong form, after ED one above 9F a surrogate, and after F4 one above 8F a value past
    // U+10FFFF. Later bytes take the full range 80 to BF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first so that b(1) and the loop below never read past the end.
    if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    return n;
}

std::string validUtf8(std::string_view s) {
    std::string out;
    while (!s.empty()) {
        const std::size_t n = utf8Length(s);
        if (n == 0) out += "\xEF\xBF\xBD";   // U+FFFD
        else out.append(s.substr(0, n));
        // A bad byte is skipped alone, so the bytes after it get a fresh try: C3 followed by "A"
        // gives U+FFFD and then "A", not one mark for both.
        s.remove_prefix(n ? n : 1);
    }
    return out;
}

// Plain == holds 0 and -0 equal, so the sign is compared as well.
bool sameFloat(float a, float b) { return a == b && std::signbit(a) == std::signbit(b); }

} // namespace

// Works on the digits of the magnitude and puts the sign back at the end. NaN, the infinities and
// zero leave early, so the steps below can rely on a first digit that is not 0.
std::string SaveData::formatFloat(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    const std::string sign = std::signbit(v) ? "-" : "";
    if (v == 0) return sign + "0";
    // Seven significant digits when they read back the same float, nine (always enough) otherwise.
    int precision = 7;
    DecimalDigits d = DecimalDigits::of(v, precision);
    {
        // Spells the digits as "d.dddddde<exponent>" to test whether they read back. 16777216
        // becomes 1.677722e7 at seven digits, which is 16777220, so it needs nine.
        const std::string back = d.digits.substr(0, 1) + "." + d.digits.substr(1) + "e" + std::to_string(d.exponent);
        float parsed = 0;
        std::from_chars(back.data(), back.data() + back.size(), parsed);
        // The precision changes together with the digits because it also sets where exponent form
        // begins: 16777216 has exponent 7, below 9, and is written plainly, while 10000000 stays
        // at seven digits and becomes 1E+07.
        if (!sameFloat(parsed, std::fabs(v))) d = DecimalDigits::of(v, precision = 9);
    }
    d.digits.erase(d.digits.find_last_not_of('0') + 1);

    if (d.exponent > -5 && d.exponent < precision) {
        std::string out;
        // 0.05 has digits "5" and exponent -2, so one zero goes between "0." and the digits.
        if (d.exponent < 0) {
            out = "0." + std::string(std::size_t(-d.exponent - 1), '0') + d.digits;
        } else {
            // With exponent 2 there are three integer digits: "1" is padded to "100", and "1255"
            // is split into "125.5".
            const std::size_t intDigits = std::size_t(d.exponent) + 1;
            if (d.digits.size() <= intDigits) out = d.digits + std::string(intDigits - d.digits.size(), '0');
            else out = d.digits.substr(0, intDigits) + "." + d.digits.substr(intDigits);
        }
        return sign + out;
    }
    std::string out = d.digits.substr(0, 1);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    const int e = std::abs(d.exponent);
    out += d.exponent < 0 ? "E-" : "E+";
    // The exponent has at least two digits, as in 1E-05.
    if (e < 10) out += '0';
    out += std::to_string(e);
    return sign + out;
}

// Reads what formatFloat writes, and also a leading '+' and surrounding white space. The sign is
// taken off by hand because from_chars refuses '+'; a second sign then fails the first-character
// test. Trailing text or a value out of float's range gives nothing.
std::optional<float> SaveData::parseFloat(std::string_view text) {
    std::string_view s = trimmed(text);
    if (s == "INF") return INFINITY;
    if (s == "-INF") return -INFINITY;
    if (s == "NaN") return NAN;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Digits or a point first: from_chars would also take "inf" and "nan", which the file never holds.
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.')) return std::nullopt;
    float v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return negative ? -v : v;
}

namespace {

// Collects pugixml's output in memory. The library may deliver a document in several pieces, so
// write appends.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
};

std::string valueText(const PlayerSaveData& p, const Member& m) {
    return std::visit(
        [&](auto member) -> std::string {
            const auto& v = p.*member;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
            else if constexpr (std::is_same_v<T, int>) return std::to_string(v);
            else return SaveData::formatFloat(v);
        },
        m);
}

// Assigns the field only after its text has parsed; on failure the field keeps its value, and
// error names the element, the text and the kind of value wanted.
bool readValue(PlayerSaveData& p, const FieldRow& row, std::string_view text, std::string& error) {
    return std::visit(
        [&](auto member) {
            auto& field = p.*member;
            using T = std::decay_t<decltype(field)>;
            std::optional<T> v;
            if constexpr (std::is_same_v<T, bool>) v = parseBool(text);
            else if constexpr (std::is_same_v<T, int>) v = parseInt(text);
            else v = SaveData::parseFloat(text);
            if (!v) {
                const char* wanted = std::is_same_v<T, bool> ? "true or false"
                                     : std::is_same_v<T, int> ? "a whole number"
                                                               : "a number";
                error = std::string(row.name) + " holds \"" + std::string(text) + "\", not " + wanted;
                return false;
            }
            field = *v;
            return true;
        },
        row.member);
}

} // namespace

std::string SaveData::toXml() const {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    auto root = doc.append_child("SaveData");
    root.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    // An empty name gets no element, and reading the file back leaves saveName at its empty
    // default.
    if (!saveName.empty()) root.append_child("saveName").text() = saveName.c_str();
    auto record = root.append_child("playerSaveData");
    for (const auto& row : kFields) record.append_child(row.name).text() = valueText(playerSaveData, row.member).c_str();

    StringWriter w;
    doc.save(w, "  ", pugi::format_indent | pugi::format_write_bom, pugi::encoding_utf8);
    if (!w.out.empty() && w.out.back() == '\n') w.out.pop_back();
    // A member of a local is not moved implicitly on return, so std::move saves a copy of the
    // text.
    return std::move(w.out);
}

std::optional<SaveData> SaveData::fromXml(std::string_view bytes, std::string& error) {
    pugi::xml_document doc;
    const auto parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        error = std::string("not XML (") + parsed.description() + " at byte " + std::to_string(parsed.offset) + ")";
        return std::nullopt;
    }
    // pugixml accepts several top-level elements, so they are counted here; the declaration and
    // comments are not elements and do not count.
    int roots = 0;
    for (auto n = doc.first_child(); n; n = n.next_sibling()) roots += n.type() == pugi::node_element;
    const auto root = doc.document_element();
    if (roots != 1 || std::strcmp(root.name(), "SaveData") != 0) {
        error = roots == 1 ? std::string("the root element is ") + root.name() + ", not SaveData"
                           : "not one root element";
        return std::nullopt;
    }
    SaveData out;
    for (auto child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string_view name = child.name();
        if (name == "saveName") {
            out.saveName = validUtf8(child.child_value());
        } else if (name == "playerSaveData") {
            // A repeated playerSaveData starts again from the defaults, so the last one wins as a
            // whole and nothing is merged.
            out.playerSaveData = {};
            for (auto e : child.children()) {
                if (e.type() != pugi::node_element) continue;
                // A name that matches no row falls through and is ignored. One value that does not
                // parse rejects the whole file, so the caller never gets a half-read record.
                for (const auto& row : kFields)
                    if (std::strcmp(e.name(), row.name) == 0 && !readValue(out.playerSaveData, row, e.child_value(), error))
                        return std::nullopt;
            }
        }
    }
    return out;
}

// The empty test must come before name[0] is looked at. The result is a phrase that callers build
// into a longer message, and "" means the name is fine.
std::string SaveData::nameProblem(const std::string& name) {
    if (name.empty()) return "it is empty";
    if (name.size() > 64) return "it is longer than 64 characters";
    if (name[0] == '.' || name[0] == '-') return "it begins with '" + name.substr(0, 1) + "'";
    for (unsigned char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
            return "only letters, digits, '.', '_' and '-' may name a file";
    return "";
}

// The name must be a JSON string; get throws a type error for any other kind.
std::string SaveData::checkName(const nlohmann::json& name) {
    const std::string why = nameProblem(name.get<std::string>());
    return why.empty() ? "" : "the save's name must name a file in the data directory: " + why;
}
