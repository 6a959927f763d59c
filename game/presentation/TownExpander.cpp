/*
 * Turns a town file, JSON with a map drawn in characters, into the JSON of a complete level:
 * ground, roads, buildings, crew, robbery sites, police and traffic. The expand entry point parses
 * the text, wraps the map in a TownMap and lets build assemble the level piece by piece. Steps
 * share state: the legend is read first, the sites leave their shops, bays and road directions for
 * the AI list, traffic and level bar, and the scenery pass leaves names for the culling list.
 * Faults are gathered in one problem list so that a run can report several, and a single new one
 * discards the level.
 */
#include "game/presentation/TownExpander.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/ContentExpanders.hpp"

namespace {

using json = nlohmann::json;
using Side = TownExpander::Side;

constexpr float kRoadWidth = 10;
constexpr float kKerbToRoot = 6;   // a site's or the station's root stands this far in from the kerb
constexpr float kMansionGateToRoot = 21;

// These characters have a fixed meaning, so the legend may not redefine them. The ',' is accepted
// but is neither road nor pavement: nothing is laid there and the grass shows.
const std::string kBuiltIn = "=|+.,MP123456789";
constexpr double kFarthest = 1e6;   // no place of a town lies further out
constexpr int kMostCells = 1000;    // a legend piece is at most this many cells a side

json vec(glm::vec3 v) {
    // Whole hundredths keep the expanded numbers readable when they are printed.
    auto r = [](float f) { return std::round(double(f) * 100) / 100; };
    // Rounding in double matters: 0.1f widened to double is about 0.1000000015 and would be
    // printed that way, while rounded here it comes out as 0.1.
    return json::array({r(v.x), r(v.y), r(v.z)});
}
json place(const std::string& templ, const std::string& name, glm::vec3 pos, float yaw = 0) {
    json o = {{"template", templ}, {"name", name}, {"transform", {{"position", vec(pos)}}}};
    // The rotation is written only when there is one, which leaves an unturned piece with just its
    // position.
    if (yaw != 0) o["transform"]["rotation"] = vec({0, yaw, 0});
    return o;
}
json refTo(const std::string& path) { return {{"ref", path}}; }
// A flat piece whose drawn slab and collider are sized per placement.
json sized(json placement, float w, float meshH, float colliderH, float d) {
    // Both parts get the same width and depth, so what is seen and what is bumped into cover the
    // same area; only their heights differ.
    placement["overrides"][""]["MeshRenderer"]["size"] = vec({w, meshH, d});
    placement["overrides"][""]["BoxCollider"]["size"] = vec({w, colliderH, d});
    return placement;
}
void mergeInto(json& target, const json& extra) {
    // Values in extra win. Objects are merged key by key, while lists and plain values are
    // replaced whole: {"a": {"x": 1}} with {"a": {"y": 2}} keeps both x and y, but a list under
    // "a" would take the place of the old value. A null target becomes an object on the first
    // write, so callers may pass an entry that does not exist yet.
    if (!extra.is_object()) return;
    for (const auto& [k, v] : extra.items()) {
        if (target.contains(k) && target[k].is_object() && v.is_object()) mergeInto(target[k], v);
        else target[k] = v;
    }
}

glm::vec3 direction(Side s) {
    switch (s) {
    case Side::North: return {0, 0, 1};
    case Side::East: return {1, 0, 0};
    case Side::South: return {0, 0, -1};
    case Side::West: return {-1, 0, 0};
    }
    return {0, 0, 1};
}
float yawOf(Side s) {   // an unrotated object looks along +z
    // These angles must agree with direction(): a yaw of 90 turns +z onto +x, which is east.
    switch (s) {
    case Side::North: return 0;
    case Side::East: return 90;
    case Side::South: return 180;
    case Side::West: return -90;
    }
    return 0;
}
const char* nameOf(Side s) {
    switch (s) {
    case Side::North: return "north";
    case Side::East: return "east";
    case Side::South: return "south";
    case Side::West: return "west";
    }
    return "?";
}
std::optional<Side> sideNamed(const std::string& n) {
    for (Side s : {Side::North, Side::East, Side::South, Side::West})
        if (n == nameOf(s)) return s;
    return std::nullopt;
}

std::string baseName(const std::string& label) {
    // "content/towns/harbour.json" gives "harbour". Only the last dot is cut, so
    // "old.harbour.json" gives "old.harbour".
    const auto slash = label.rfind('/');
    std::string b = slash == std::string::npos ? label : label.substr(slash + 1);
    const auto dot = b.rfind('.');
    return dot == std::string::npos ? b : b.substr(0, dot);
}

// The reader's tree builder, remembering where it found the first fault.
struct PlacedDomParser : nlohmann::detail::json_sax_dom_parser<json> {
    // The true lets the base class throw on a fault. That is why parse_error has to store the
    // position before it calls the base: the call does not return normally.
    explicit PlacedDomParser(json& root) : json_sax_dom_parser(root, true) {}
    template <class Exception> bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        faultByte = position;
        return json_sax_dom_parser::parse_error(position, token, e);
    }
    std::size_t faultByte = 0;
};

// Registered with the loader: every file in content/towns/ is a town.
const bool kRegistered = [] {
    // The constant exists for its initialiser, which registers the function while the program's
    // static objects are set up; its value is not used here.
    eng::ContentExpanders::get().add("towns", &TownExpander::expand);
    return true;
}();

} // namespace

std::optional<json> TownExpander::expand(const std::string& fileLabel, const std::string& text,
                                         std::vector<eng::ContentProblem>& problems) {
    // The list may already hold problems from elsewhere. Comparing counts at the end means only
    // faults found in this town discard it.
    const std::size_t before = problems.size();
    json town;
    // Through the reader's events, so that every fault it finds (a number beyond a double's range as
    // well as a syntax error) comes with its line, as everywhere else in the level data.
    PlacedDomParser sax(town);
    try {
        json::sax_parse(text, &sax);
    } catch (const json::exception& e) {
        const std::size_t byte = std::min(sax.faultByte, text.size());
        problems.push_back({fileLabel, "", 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(byte), '\n')),
                            std::string("malformed JSON: ") + e.what()});
        return std::nullopt;
    }
    if (!town.is_object()) {
        problems.push_back({fileLabel, "", 0, "expected a town: {\"origin\", \"map\", \"legend\", \"sites\", ...}"});
        return std::nullopt;
    }
    glm::vec2 origin{0};
    const json o = town.value("origin", json());
    // Within a million units, so that every place the map gives stays a finite float.
    auto place = [](const json& v) { return v.is_number() && std::abs(v.get<double>()) <= kFarthest; };
    // The origin is required: a missing one reads as null and is reported too. The work then goes
    // on with (0, 0), so that later faults in the town are found in the same run.
    if (o.is_array() && o.size() == 2 && place(o[0]) && place(o[1])) origin = {o[0].get<float>(), o[1].get<float>()};
    else problems.push_back({fileLabel, "/origin", 0, "expected [x, z]: the world place of the map's top-left corner, two numbers within a million"});
    const TownMap map(fileLabel, text, town.value("map", json()), origin, problems);
    TownExpander expander(town, map, problems);
    json level = expander.build(expander.text(town, "name", baseName(fileLabel), ""));
    // The level built from faulty data may hold nulls, zeros and fallbacks put in just to keep
    // going, so it must not be handed on.
    if (problems.size() != before) return std::nullopt;
    return level;
}

void TownExpander::checkKeys(const json& object, const std::string& path, const std::vector<std::string>& known) {
    if (!object.is_object()) return fail(path, "expected an object");
    // An unknown key is reported with the accepted ones listed, so a misspelling such as "colour"
    // for "color" does not silently leave the default in place. A new setting therefore has to be
    // added to the matching list as well as read.
    for (const auto& [k, v] : object.items())
        if (std::find(known.begin(), known.end(), k) == known.end()) {
            std::string list;
            for (const auto& n : known) list += (list.empty() ? "" : ", ") + n;
            fail(path + "/" + k, "unknown key \"" + k + "\" (known: " + list + ")");
        }
}

json TownExpander::build(const std::string& name) {
    checkKeys(town_, "", {"name", "origin", "map", "legend", "palette", "level", "crew", "upgrades", "sites", "police", "loops",
                          "components", "objects"});
    if (map_.rows() == 0) return {};
    if (town_.contains("palette") && !town_["palette"].is_object())
        fail("/palette", "expected the colours by piece: {\"grass\", \"road\", \"pavement\", \"hedge\"}");
    // The legend has to be known before anything else looks at the map: the cell check below, the
    // paving and the road sides of blocks all depend on what each character stands for.
    readLegend();
    for (int r = 0; r < map_.rows(); ++r)
        for (int c = 0; c < map_.cols(); ++c) {
            const char ch = map_.at(r, c);
            if (kBuiltIn.find(ch) == std::string::npos && !legend_.count(ch))
                problems_.push_back(map_.problemAt(r, c, "unknown cell: neither the map's own (= | + . , M P 1-9) nor in the legend"));
        }

    json level = {{"name", name}};
    // A value of the wrong type is reported but still passed on; the helpers that take it test for
    // an object themselves, and mergeInto ignores it.
    const json levelFields = town_.value("level", json::object());
    if (!levelFields.is_object()) fail("/level", "expected the level controller's fields (maxCrew, objectivesDatas, ...)");
    json children = json::array();
    children.push_back(ground());
    children.push_back({{"name", "Roads"}, {"children", roads()}});
    children.push_back({{"name", "Pavements"}, {"children", pavements()}});
    children.push_back({{"name", "Buildings"}, {"children", legendObjects(false)}});
    // Without a mansion there is no place for the house, the van or the crew, so they are left
    // out; the fault is already reported, and the rest is still built to find further ones.
    const std::optional<glm::vec3> home = mansion();
    if (home) {
        json house = place("Mansion", "Mansion", *home);
        house["overrides"]["Upgrades"]["UpgradesManager"] = upgrades(levelFields);
        children.push_back(house);
        // The mansion's root stands 21 south of its gate line, so 13 north of the root puts the
        // van 8 inside the gate, 4.5 to the east of the middle.
        children.push_back(place("Van", "Van", *home + glm::vec3(4.5f, 0.02f, 13)));
    }
    if (json p = police(); !p.is_null()) children.push_back(p);
    // The call to sites() fills shops_, bays_, towardRoad_ and alongRoad_. The AI list, the
    // traffic and the level bar's range below read them, so it must come before all three.
    children.push_back({{"name", "Sites"}, {"children", sites()}});
    checkObjectiveChain(levelFields);
    if (home) children.push_back(crew(*home));
    json all = json::array();
    // The names rest on bays_ holding an entry for each site in order. A site that could not be
    // placed would shift the numbering, but its fault has already condemned the level.
    for (std::size_t i = 0; i < bays_.size(); ++i) all.push_back(refTo("Sites/Site " + std::to_string(i + 1)));
    children.push_back({{"name", "AI"}, {"components", json::array({{{"type", "AI_Manager"}, {"fields", {{"AllObjectives", all}}}}})}});
    children.push_back(traffic());
    // This call also fills sceneryNames_, so the list of objects to cull can only be made after
    // it.
    json scenery = {{"name", "Scenery"}, {"children", legendObjects(true)}};
    json culled = json::array();
    for (const auto& n : sceneryNames_) culled.push_back(refTo("Scenery/" + n));
    // The manager does nothing by itself. The repeating event beside it calls checkDitance every
    // 30 frames, which switches scenery more than 100 from the van off and nearer scenery back on.
    scenery["components"] = json::array(
        {{{"type", "RenderingManager"}, {"fields", {{"objects", culled}, {"distanceToRender", 100}}}},
         {{"type", "RepeatingEvent"}, {"fields", {{"everyFrames", 30}, {"onRepeat", json::array({{{"ref", "Scenery"}, {"call", "checkDitance"}}})}}}}});
    children.push_back(scenery);
    children.push_back({{"name", "Boundary"}, {"children", boundary()}});
    if (const json extra = town_.value("objects", json::array()); extra.is_array())
        for (const auto& e : extra) children.push_back(e);
    else fail("/objects", "expected a list of objects");

    // The start lies 2 south of the mansion's root.
    const glm::vec3 start = home ? *home + glm::vec3(0, 0, -2) : glm::vec3(0);
    json controller = {{"playerPos", vec(start)}};
    // The HUD's level bar fills as the boss goes from his start to the gang boss's shop.
    if (!shops_.empty()) controller["levelBarRange"] = json::array({vec(start)[2], vec(shops_.back())[2]});
    // The town's own level fields are merged last, so a playerPos or levelBarRange given there
    // replaces the one computed here.
    mergeInto(controller, levelFields);
    // The van's route line keeps 2.5 from walls and obstacles: out of the gaps it cannot pass or turn in.
    json components = json::array(
        {{{"type", "NavMeshSurface"},
          {"fields", {{"agentRadius", 0.5}, {"agentHeight", 2}, {"agentClimb", 0.4}, {"agentSlope", 45}, {"cellSize", 0.3}, {"cellHeight", 0.2},
                      {"wideAgentRadius", 2.5}}}},
         {{"type", "LevelController"}, {"fields", controller}}});
    if (const json extra = town_.value("components", json::array()); extra.is_array())
        for (const auto& e : extra) components.push_back(e);
    else fail("/components", "expected a list of components");
    level["components"] = components;
    level["children"] = children;
    return level;
}

void TownExpander::readLegend() {
    const json legend = town_.value("legend", json::object());
    if (!legend.is_object()) return fail("/legend", "expected {\"character\": {\"template\": ...}}");
    for (const auto& [key, e] : legend.items()) {
        const std::string path = "/legend/" + key;
        // The size counts bytes, so a character that takes several in UTF-8, such as an accented
        // letter, is refused as well. The map is likewise compared one char at a time.
        if (key.size() != 1 || key[0] <= ' ') {
            fail(path, "a legend key is one visible character");
            continue;
        }
        if (kBuiltIn.find(key[0]) != std::string::npos) {
            fail(path, "'" + key + "' is one of the map's own characters (= | + . , M P 1-9)");
            continue;
        }
        checkKeys(e, path, {"template", "name", "cells", "color", "rotation", "scenery", "ground", "overrides"});
        if (!e.is_object()) continue;
        LegendEntry entry;
        // An entry with a bad template is still stored at the end of the loop, with an empty name.
        // Its cells are then not reported a second time as unknown, and legendObjects passes over
        // it.
        if (e.contains("template") && e["template"].is_string()) entry.templateName = e["template"].get<std::string>();
        else fail(path + "/template", "expected the name of the template to place");
        entry.name = text(e, "name", entry.templateName, path);
        if (e.contains("cells")) {
            const json& cells = e["cells"];
            // The type is tested before the value is read, because get would throw on text. The
            // upper bound makes the later conversion to int exact.
            auto count = [](const json& v) { return v.is_number_integer() && v.get<long long>() > 0 && v.get<long long>() <= kMostCells; };
            if (cells.is_array() && cells.size() == 2 && count(cells[0]) && count(cells[1])) {
                entry.cellsWide = cells[0].get<int>();
                entry.cellsHigh = cells[1].get<int>();
            } else {
                fail(path + "/cells", "expected [wide, high]: the cells one object takes, whole numbers from 1 to " + std::to_string(kMostCells));
            }
        }
        entry.color = e.value("color", json());
        if (entry.color.is_array())
            for (std::size_t i = 0; i < entry.color.size(); ++i)
                if (!entry.color[i].is_string() && !entry.color[i].is_null())
                    fail(path + "/color/" + std::to_string(i), "expected a colour (\"#RRGGBB\") or null: the template's own");
        entry.overrides = e.value("overrides", json());
        entry.rotation = float(number(e, "rotation", 0, path));
        entry.scenery = flag(e, "scenery", false, path);
        // Scenery stands on grass and other pieces on pavement unless the entry says otherwise.
        // The choice matters to isPaved, which lets pavement run on under a building's cells.
        const std::string ground = entry.scenery ? "grass" : "pavement";
        // A const json's [] on a missing key is undefined, so every look is behind contains().
        const bool named = e.contains("ground") && e["ground"].is_string();
        if (e.contains("ground") && !named) fail(path + "/ground", "expected \"pavement\" or \"grass\"");
        entry.ground = named ? e["ground"].get<std::string>() : ground;
        if (entry.ground != "grass" && entry.ground != "pavement") {
            fail(path + "/ground", "expected \"pavement\" or \"grass\"");
            entry.ground = ground;
        }
        legend_[key[0]] = entry;
    }
}

// The town's price rows: "crew" the price of each hire, "weapon" and "van" a price and what the
// purchase gives. The saved upgrade levels carry over from town to town, so each town lists every
// row from the first, dearer than the town before, and one or more beyond.
json TownExpander::upgrades(const json& levelFields) {
    const json u = town_.value("upgrades", json());
    // The fields returned hold three lists, "crews", "Weapon" and "van", under the names the
    // UpgradesManager component takes. The town's own spelling of the keys differs, which is why
    // they are translated here instead of being copied.
    if (!u.is_object()) {
        fail("/upgrades", "expected the town's prices: {\"crew\": [price, ...], \"weapon\": [{\"price\", \"damage\"}, ...], "
                          "\"van\": [{\"price\", \"health\"}, ...]}");
        return json::object();
    }
    checkKeys(u, "/upgrades", {"crew", "weapon", "van"});
    auto price = [&](const json& p, const std::string& path) {
        // The limit of 1000000000 stays below the largest 32-bit int. After a fault the 0 only
        // fills the gap, since the level is discarded anyway.
        if (p.is_number_integer() && p.get<long long>() > 0 && p.get<long long>() <= 1000000000) return p.get<int>();
        fail(path, "expected a price: a whole number above 0");
        return 0;
    };
    json fields = {{"crews", json::array()}, {"Weapon", json::array()}, {"van", json::array()}};
    const json crew = u.value("crew", json());
    if (!crew.is_array() || crew.empty()) fail("/upgrades/crew", "expected the price of each hire, the first for the second member");
    else
        for (std::size_t i = 0; i < crew.size(); ++i)
            fields["crews"].push_back({{"name", "Crew member " + std::to_string(i + 2)}, {"Price", price(crew[i], "/upgrades/crew/" + std::to_string(i))}});
    // A hire needs a row for every crew size below the level's maximum.
    if (const json maxCrew = levelFields.is_object() ? levelFields.value("maxCrew", json()) : json();
        maxCrew.is_number_integer() && crew.is_array() && (long long)crew.size() < maxCrew.get<long long>() - 1)
        fail("/upgrades/crew", "maxCrew " + std::to_string(maxCrew.get<long long>()) + " needs " + std::to_string(maxCrew.get<long long>() - 1) +
                                   " hires; the list has " + std::to_string(crew.size()));
    auto rows = [&](const char* key, const char* gives, const char* field, const char* label, const char* into) {
        // The arguments map one input list to one output list. For weapons, "damage" in the town
        // becomes "Damage" in the "Weapon" list, and the first row is named "Gun 2" because level
        // 1 is what the player already owns.
        const std::string path = std::string("/upgrades/") + key;
        const json list = u.value(key, json());
        if (!list.is_array() || list.empty()) {
            fail(path, std::string("expected the levels to buy: [{\"price\", \"") + gives + "\"}, ...]");
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string at = path + "/" + std::to_string(i);
            checkKeys(list[i], at, {"price", gives});
            if (!list[i].is_object()) continue;
            const json value = list[i].value(gives, json());
            // The type test comes first so that get is not called on text or null.
            if (!value.is_number() || !(value.get<double>() > 0) || value.get<double>() > kFarthest)
                fail(at + "/" + gives, "expected a number above 0, at most a million");
            fields[into].push_back({{"name", std::string(label) + " " + std::to_string(i + 2)},
                                    {"Price", price(list[i].value("price", json()), at + "/price")},
                                    {field, value.is_number() ? value : json(0)}});
        }
    };
    rows("weapon", "damage", "Damage", "Gun", "Weapon");
    rows("van", "health", "Health", "Van", "van");
    return fields;
}

bool TownExpander::isRoad(int r, int c) const {
    // roadSides asks about cells one step off the map, such as row -1 for a block in the top row,
    // so map_.at has to accept those and return no road character.
    const char ch = map_.at(r, c);
    return ch == '=' || ch == '|' || ch == '+';
}

bool TownExpander::isPaved(int r, int c) const {
    const char ch = map_.at(r, c);
    // The mansion's 'M' is missing on purpose from the paved cells here: no pavement piece is laid
    // under its block, while the station and the sites do get one.
    if (ch == '.' || ch == 'P' || (ch >= '1' && ch <= '9')) return true;
    const auto e = legend_.find(ch);
    return e != legend_.end() && e->second.ground == "pavement";
}

json TownExpander::ground() const {
    // The grass reaches 5 past the hedges all round.
    const float w = map_.width() + 10, d = map_.height() + 10;
    // The origin is the map's north-west corner: x grows to the east and z falls to the south, so
    // half the height is subtracted. The origin's y holds a z coordinate.
    const glm::vec3 middle(map_.origin().x + map_.width() / 2, 0, map_.origin().y - map_.height() / 2);
    json g = {{"template", "Ground"}, {"transform", {{"position", vec(middle)}}}};
    // The drawn size is a tenth of the collider's. For a map 200 wide the ground is 210: the
    // renderer gets 21 and the collider 210, which match as long as the mesh measures 10 at size
    // 1.
    g["overrides"][""]["MeshRenderer"]["size"] = vec({w / 10, 1, d / 10});
    g["overrides"][""]["BoxCollider"]["size"] = vec({w, 1, d});
    if (const json colours = palette(); colours.contains("grass")) g["overrides"][""]["MeshRenderer"]["color"] = colours["grass"];
    return g;
}

json TownExpander::roads() {
    json out = json::array();
    // One counter serves both directions of road, so the names do not repeat under their common
    // parent.
    int pieces = 0;
    const json palette = this->palette();
    auto tint = [&](json p) {
        if (palette.contains("road")) p["overrides"][""]["MeshRenderer"]["color"] = palette["road"];
        return p;
    };
    // A straight road meets a crossing one only at a junction.
    for (int r = 0; r < map_.rows(); ++r)
        for (int c = 0; c < map_.cols(); ++c)
            if (map_.at(r, c) == '=' && (map_.at(r - 1, c) == '|' || map_.at(r + 1, c) == '|'))
                problems_.push_back(map_.problemAt(r, c, "an east-west road meets a north-south one: put a junction '+' where they cross"));
    for (const auto& rect : map_.rectangles('=', problems_)) {
        if (rect.rows != 2) {
            problems_.push_back(map_.problemAt(rect.row, rect.col, "an east-west road ('=') is 2 cells high; this one is " + std::to_string(rect.rows)));
            continue;
        }
        // The piece's length runs along its own z axis. An east-west road is therefore turned by
        // 90 and takes its length from the columns, while a north-south one stays unturned and
        // takes it from the rows.
        const float len = TownMap::kCell * float(rect.cols);
        out.push_back(tint(sized(place("Road", "Road " + std::to_string(++pieces), map_.centre(rect), 90), kRoadWidth, 0.04f, 0.1f, len)));
    }
    for (const auto& rect : map_.rectangles('|', problems_)) {
        if (rect.cols != 2) {
            problems_.push_back(map_.problemAt(rect.row, rect.col, "a north-south road ('|') is 2 cells wide; this one is " + std::to_string(rect.cols)));
            continue;
        }
        const float len = TownMap::kCell * float(rect.rows);
        out.push_back(tint(sized(place("Road", "Road " + std::to_string(++pieces), map_.centre(rect)), kRoadWidth, 0.04f, 0.1f, len)));
    }
    int junctions = 0;
    for (const auto& rect : map_.rectangles('+', problems_)) {
        if (rect.rows != 2 || rect.cols != 2) {
            problems_.push_back(map_.problemAt(rect.row, rect.col, "a junction ('+') is 2 × 2 cells; this one is " + std::to_string(rect.cols) +
                                                                   " × " + std::to_string(rect.rows)));
            continue;
        }
        // A junction's model follows from how many of its sides have road along them. Three choose
        // the T; any other number gets the plain crossing without a turn.
        const std::vector<Side> open = roadSides(rect, true);
        std::string templ = "Crossing";
        float yaw = 0;
        if (open.size() == 3) {
            // The T is closed towards its local −z.
            templ = "CrossingT";
            // The single side missing from the list is the closed one. Adding 180 to its yaw turns
            // local -z toward it: closed to the west gives -90 + 180 = 90, and closed to the south
            // gives 360, which fmod brings back to 0.
            for (Side s : {Side::North, Side::East, Side::South, Side::West})
                if (std::find(open.begin(), open.end(), s) == open.end()) yaw = yawOf(s) + 180;
        }
        out.push_back(tint(place(templ, "Junction " + std::to_string(++junctions), map_.centre(rect), std::fmod(yaw, 360.0f))));
    }
    return out;
}

// Rectangles of pavement, each as wide as it can be and then as deep.
json TownExpander::pavements() const {
    json out = json::array();
    std::vector<std::vector<bool>> used(std::size_t(map_.rows()), std::vector<bool>(std::size_t(map_.cols()), false));
    // Being off the map counts as not free, and that is what ends the widening and deepening loops
    // at the map's edge.
    auto free = [&](int r, int c) { return map_.inside(r, c) && isPaved(r, c) && !used[std::size_t(r)][std::size_t(c)]; };
    const json palette = this->palette();
    int blocks = 0;
    for (int r = 0; r < map_.rows(); ++r)
        for (int c = 0; c < map_.cols(); ++c) {
            if (!free(r, c)) continue;
            // Paved rows of 3, 3 and 2 cells give two pieces: the first is 3 wide and stops after
            // two rows, because the third lacks its last cell, and the second is 2 wide and 1
            // deep. Marking cells as used keeps the pieces from overlapping.
            int w = 0;
            while (free(r, c + w)) ++w;
            int h = 1;
            for (;; ++h) {
                bool full = true;
                for (int x = c; x < c + w && full; ++x) full = free(r + h, x);
                if (!full) break;
            }
            for (int y = r; y < r + h; ++y)
                for (int x = c; x < c + w; ++x) used[std::size_t(y)][std::size_t(x)] = true;
            const TownMap::Rect rect{r, c, h, w};
            json p = sized(place("Pavement", "Block " + std::to_string(++blocks), map_.centre(rect)), TownMap::kCell * float(w), 0.06f, 0.1f,
                           TownMap::kCell * float(h));
            if (palette.contains("pavement")) p["overrides"][""]["MeshRenderer"]["color"] = palette["pavement"];
            out.push_back(p);
        }
    return out;
}

json TownExpander::legendObjects(bool scenery) {
    json out = json::array();
    for (const auto& [ch, entry] : legend_) {
        // The method runs once for buildings and once for scenery, and each pass skips the other's
        // entries.
        if (entry.scenery != scenery || entry.templateName.empty()) continue;
        int pieces = 0;
        for (const auto& rect : map_.rectangles(ch, problems_)) {
            // A size of 0 means the entry gave no "cells", and the whole rectangle then becomes
            // one object. With cells of 3 × 2, a block 6 wide and 4 high gives four objects.
            const int w = entry.cellsWide ? entry.cellsWide : rect.cols, h = entry.cellsHigh ? entry.cellsHigh : rect.rows;
            if (rect.cols % w || rect.rows % h) {
                problems_.push_back(map_.problemAt(rect.row, rect.col, "'" + std::string(1, ch) + "' is " + std::to_string(w) + " × " +
                                                                       std::to_string(h) + " cells a piece; these " + std::to_string(rect.cols) +
                                                                       " × " + std::to_string(rect.rows) + " do not divide into pieces"));
                continue;
            }
            for (int y = rect.row; y < rect.row + rect.rows; y += h)
                for (int x = rect.col; x < rect.col + rect.cols; x += w) {
                    // The counter goes by name, not by map character, and lasts across both
                    // passes. Two characters that share a name go on counting, so no two of these
                    // objects are both called "Tree 1", which the references to scenery rely on.
                    const std::string name = entry.name + " " + std::to_string(++counters_[entry.name]);
                    json p = place(entry.templateName, name, map_.centre({y, x, h, w}), entry.rotation);
                    // A list of colours goes round the pieces in reading order.
                    const json& color = entry.color.is_array() && !entry.color.empty()
                                            ? entry.color[std::size_t(pieces++) % entry.color.size()]
                                            : entry.color;
                    if (!color.is_null() && !color.is_array()) p["overrides"][""]["MeshRenderer"]["color"] = color;
                    // The entry's overrides come after the colour, so they win where both set the
                    // same field.
                    if (entry.overrides.is_object()) mergeInto(p["overrides"], entry.overrides);
                    if (scenery) sceneryNames_.push_back(name);
                    out.push_back(p);
                }
        }
    }
    return out;
}

// The sides of a rectangle along which every outside neighbour is road.
std::vector<Side> TownExpander::roadSides(const TownMap::Rect& r, bool allowNorth) const {
    // A single cell that is not road rules out the whole side. Corner cells outside the rectangle
    // are not looked at. The order north, east, south, west is also the order in which a fault
    // message lists the sides.
    std::vector<Side> out;
    auto row = [&](int y) {
        for (int x = r.col; x <= r.lastCol(); ++x)
            if (!isRoad(y, x)) return false;
        return true;
    };
    auto col = [&](int x) {
        for (int y = r.row; y <= r.lastRow(); ++y)
            if (!isRoad(y, x)) return false;
        return true;
    };
    if (allowNorth && row(r.row - 1)) out.push_back(Side::North);
    if (col(r.lastCol() + 1)) out.push_back(Side::East);
    if (row(r.lastRow() + 1)) out.push_back(Side::South);
    if (col(r.col - 1)) out.push_back(Side::West);
    return out;
}

std::optional<TownExpander::Facing> TownExpander::face(const TownMap::Rect& r, const json& entry, const std::string& what, int minAlong,
                                                        int minDepth, bool allowNorth) {
    // Picks the one side on which a block meets its road, and from it the place of the root. With
    // a road on just one side the choice is automatic; with several, "faces" has to name one, and
    // the named side must really have road along its full length. Faults are reported at the
    // block's first cell.
    std::vector<Side> sides = roadSides(r, allowNorth);
    if (entry.is_object() && entry.contains("faces")) {
        const auto chosen = entry["faces"].is_string() ? sideNamed(entry["faces"].get<std::string>()) : std::nullopt;
        if (!chosen || (!allowNorth && *chosen == Side::North)) {
            problems_.push_back(map_.problemAt(r.row, r.col, what + ": \"faces\" is " + std::string(allowNorth ? "north, " : "") + "east, south or west"));
            return std::nullopt;
        }
        if (std::find(sides.begin(), sides.end(), *chosen) == sides.end()) {
            problems_.push_back(map_.problemAt(r.row, r.col, what + " faces " + nameOf(*chosen) + ", but no road runs along that whole side"));
            return std::nullopt;
        }
        sides = {*chosen};
    }
    if (sides.empty()) {
        problems_.push_back(map_.problemAt(r.row, r.col, what + " touches no road along a whole side" +
                                                             std::string(allowNorth ? "" : " (a shop never faces north: the boss would stand behind it)")));
        return std::nullopt;
    }
    if (sides.size() > 1) {
        std::string list;
        for (Side s : sides) list += (list.empty() ? "" : ", ") + std::string(nameOf(s));
        problems_.push_back(map_.problemAt(r.row, r.col, what + " touches roads on several sides (" + list + "): say which with \"faces\""));
        return std::nullopt;
    }
    const Side s = sides.front();
    const bool northSouth = s == Side::North || s == Side::South;
    // Along and deep depend on the side: a block of 3 rows and 5 columns that faces east is 3
    // along its road and 5 deep, but facing south it is 5 along and 3 deep.
    const int along = northSouth ? r.cols : r.rows, depth = northSouth ? r.rows : r.cols;
    if (along < minAlong || depth < minDepth) {
        problems_.push_back(map_.problemAt(r.row, r.col, what + " needs " + std::to_string(minAlong) + " cells along its road and " +
                                                             std::to_string(minDepth) + " deep; it has " + std::to_string(along) + " and " +
                                                             std::to_string(depth)));
        return std::nullopt;
    }
    const glm::vec3 mid = map_.centre(r);
    // The kerb point is the middle of the facing side, and the root lies 6 inward from it: facing
    // east with the edge at x = 40, the root is at x = 34 and keeps the block's middle z.
    glm::vec3 kerb = mid;
    if (s == Side::North) kerb.z = map_.northZ(r);
    if (s == Side::South) kerb.z = map_.southZ(r);
    if (s == Side::East) kerb.x = map_.eastX(r);
    if (s == Side::West) kerb.x = map_.westX(r);
    return Facing{s, kerb - direction(s) * kKerbToRoot};
}

std::optional<glm::vec3> TownExpander::mansion() {
    const auto rects = map_.rectangles('M', problems_);
    if (rects.size() != 1) {
        fail("/map", "the town needs one mansion: a 6 × 6 block of 'M' with a road along its top; found " + std::to_string(rects.size()));
        return std::nullopt;
    }
    const TownMap::Rect& r = rects.front();
    if (r.rows != 6 || r.cols != 6) {
        problems_.push_back(map_.problemAt(r.row, r.col, "the mansion is 6 × 6 cells; this one is " + std::to_string(r.cols) + " × " + std::to_string(r.rows)));
        return std::nullopt;
    }
    // The gate does not turn with the block, so a road on another side is no substitute. Roads
    // there as well do no harm.
    const auto sides = roadSides(r, true);
    if (std::find(sides.begin(), sides.end(), Side::North) == sides.end()) {
        problems_.push_back(map_.problemAt(r.row, r.col, "the mansion's gate opens north: a road must run along its whole top side"));
        return std::nullopt;
    }
    // The root is measured from the gate, not from the middle of the block: a top edge at z = -10
    // puts it at z = -31.
    return glm::vec3(map_.centre(r).x, 0, map_.northZ(r) - kMansionGateToRoot);
}

json TownExpander::police() {
    const auto rects = map_.rectangles('P', problems_);
    if (rects.size() != 1) {
        fail("/map", "the town needs one police station: a block of 'P' (4 × 4 cells at least) beside a road; found " + std::to_string(rects.size()));
        // A null result tells build to leave the station out; the reason has already been
        // reported.
        return nullptr;
    }
    const json entry = town_.value("police", json::object());
    checkKeys(entry, "/police", {"faces", "health", "damage", "fireRate", "overrides"});
    const auto f = face(rects.front(), entry, "the police station", 4, 4, true);
    if (!f) return nullptr;
    json p = place("PoliceStation", "PoliceStation", f->root, yawOf(f->side));
    // Taking this reference creates the nested entries, even when the town sets none of the three
    // values below.
    json& car = p["overrides"]["PoliceCar"]["PoliceController"];
    if (entry.contains("health")) car["health"] = entry["health"];
    if (entry.contains("damage")) car["WeaponDamage"] = entry["damage"];
    if (entry.contains("fireRate")) car["weaponFireRate"] = entry["fireRate"];
    // Removes the entry again if it stayed empty. After that car refers to an erased value, so it
    // must not be used below this line.
    if (car.empty()) p["overrides"].erase("PoliceCar");
    if (entry.contains("overrides")) mergeInto(p["overrides"], entry["overrides"]);
    return p;
}

json TownExpander::sites() {
    json out = json::array();
    const json list = town_.value("sites", json::array());
    if (!list.is_array() || list.empty()) {
        fail("/sites", "expected the robbery sites in play order, one entry for each digit of the map");
        return out;
    }
    // Sites are matched to the map by digit: entry 0 belongs to '1'. The order of the list is the
    // order of play, and its last entry is the gang boss's.
    for (std::size_t i = 0; i < list.size() && i < 9; ++i) {
        const char digit = char('1' + i);
        const auto rects = map_.rectangles(digit, problems_);
        if (rects.size() != 1) {
            fail("/sites/" + std::to_string(i), "site " + std::to_string(i + 1) + " needs one block of '" + std::string(1, digit) +
                                                    "' on the map; found " + std::to_string(rects.size()));
            continue;
        }
        out.push_back(site(int(i), rects.front(), i + 1 == list.size()));
    }
    if (list.size() > 9) fail("/sites", "at most 9 sites, one for each digit");
    // A digit past the list is a site without its entry.
    for (int r = 0; r < map_.rows(); ++r)
        for (int c = 0; c < map_.cols(); ++c) {
            const char ch = map_.at(r, c);
            if (ch >= '1' && ch <= '9' && std::size_t(ch - '1') >= list.size()) {
                problems_.push_back(map_.problemAt(r, c, "site " + std::string(1, ch) + " has no entry in \"sites\""));
                // One report is enough, so the search ends at the first such digit instead of
                // repeating the fault for each cell of the block.
                return out;
            }
        }
    return out;
}

json TownExpander::site(int index, const TownMap::Rect& rect, bool last) {
    const std::string path = "/sites/" + std::to_string(index);
    const std::string name = "Site " + std::to_string(index + 1);
    const json& e = town_["sites"][std::size_t(index)];
    checkKeys(e, path, {"faces", "shop", "sign", "cash", "gang", "health", "damage", "extraRivals", "target", "overrides"});
    // A site needs at least 3 cells along its road and 4 in depth, and north is ruled out as a
    // side.
    const auto f = face(rect, e, "site " + std::to_string(index + 1), 3, 4, false);
    if (!f || !e.is_object()) return nullptr;
    const glm::vec3 dir = direction(f->side);
    // The four lists grow together and only for a site that could be placed, so one index means
    // the same site in each of them.
    shops_.push_back(f->root);
    // The root is 6 in from the kerb, so 8.5 toward the road puts the bay 2.5 past the kerb, on
    // the near lane.
    bays_.push_back(f->root + dir * 8.5f);
    towardRoad_.push_back(dir);
    // This is the facing direction turned a quarter: east (1, 0, 0) gives (0, 0, -1), south. It
    // runs along the road in front of the shop.
    alongRoad_.push_back({dir.z, 0, -dir.x});

    json s = place("RobberySite", name, f->root, yawOf(f->side));
    json& ov = s["overrides"];
    ov = json::object();
    if (e.contains("shop")) ov["Shop"]["MeshRenderer"]["color"] = e["shop"];
    if (e.contains("sign")) ov["Shop/Sign"]["MeshRenderer"]["color"] = e["sign"];
    // The targets bar marks one slot for every shop robbed, in slot order, when a level is played
    // again: so every site up to the gang boss's has exactly one target, created in site order.
    const std::string target = text(e, "target", last ? "" : "Rival 1", path);
    if (!last && target.empty()) fail(path + "/target", "every site before the gang boss's has a target (the targets bar marks one per robbed shop)");
    // The path begins with "Gang/" because the site's gang child gets that name below. The manager
    // reference and the extra rivals' references use it too, so the name must change in all these
    // places or in none.
    if (!target.empty()) ov["Gang/" + target]["GM_Controller"]["isTarget"] = true;
    const std::string here = "Sites/" + name;
    // The gang boss's site pays nothing of its own: beating him is the level's end.
    ov[""]["ObjectiveManager"] = {{"cashAmount", whole(e, "cash", last ? 0 : 250, 0, 1000000000, path)},
                                  {"gG_Manager", refTo(here + "/Gang")},
                                  {"bossObjective", last},
                                  {"objectiveAttached", last ? "FightTheBoss" : "RobShop"}};
    // The town's own overrides are merged after the computed ones and can replace any of them,
    // including the references.
    if (e.contains("overrides")) mergeInto(ov, e["overrides"]);
    json gang = {{"template", text(e, "gang", last ? "BossGang" : "RivalGang", path)}, {"name", "Gang"}};
    if (e.contains("health")) gang["overrides"][""]["GG_Manager"]["MembersHealth"] = e["health"];
    if (e.contains("damage")) gang["overrides"][""]["GG_Manager"]["weaponDamage"] = e["damage"];
    // Extra rivals stand beside and in front of the template's own, clear of the shop's pad.
    const std::vector<glm::vec3> spots = {{-5.5f, 0, 1.5f}, {5.5f, 0, 1.5f}, {0, 0, 5.5f}, {-5, 0, 5}, {5, 0, 5}};
    const int extra = whole(e, "extraRivals", 0, 0, int(spots.size()), path);
    json kids = json::array();
    for (int k = 0; k < extra && k < int(spots.size()); ++k) {
        json rival = place("Rival", "Extra " + std::to_string(k + 1), spots[std::size_t(k)]);
        rival["overrides"][""]["GM_AI"]["gangGroupManager"] = refTo(here + "/Gang");
        kids.push_back(rival);
    }
    if (!kids.empty()) gang["children"] = kids;
    json children = json::array({gang});
    if (last) {
        // The end of the level: confetti over the last shop's pad.
        auto burst = [](const char* n, glm::vec3 p, float size) {
            return json{{"name", n}, {"transform", {{"position", vec(p)}}},
                        {"components", json::array({{{"type", "ParticleEffect"}, {"fields", {{"kind", "Confetti"}, {"size", size}}}}})}};
        };
        // The trigger box is 2.5 high and centred at 1.25, so it stands on the ground; in depth it
        // reaches from 1.1 to 4.1 in front of the site's root. The confetti holder starts inactive
        // and is handed to the EolController by reference, so its name has to match that path.
        children.push_back({{"name", "EndOfLevel"},
                            {"layer", "Trigger"},
                            {"transform", {{"position", vec({0, 1.25f, 2.6f})}}},
                            {"components", json::array({{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}, {"size", vec({3, 2.5f, 3})}}}},
                                                        {{"type", "EolController"}, {"fields", {{"confettiHolder", refTo(here + "/EndOfLevel/Confetti")}}}}})},
                            {"children", json::array({{{"name", "Confetti"},
                                                       {"active", false},
                                                       {"children", json::array({burst("Left", {-2, 1, 0}, 1.6f), burst("Middle", {0, 1.6f, -1}, 2),
                                                                                 burst("Right", {2, 1, 0}, 1.6f)})}}})}});
    }
    s["children"] = children;
    return s;
}

json TownExpander::crew(glm::vec3 home) {
    const json c = town_.value("crew", json::object());
    if (!c.is_object()) fail("/crew", "expected the crew's settings: {\"members\", \"weaponDamage\", \"MembersHealth\"}");
    // The crew's places in the house, as the mansion's own GangPos: the crew count is saved across
    // levels, so every town holds all six.
    const std::vector<std::pair<glm::vec3, float>> spots = {{{-3, 0, -3.5f}, 180}, {{3, 0, -3.5f}, 180}, {{-5.5f, 0, -0.5f}, 0},
                                                            {{5, 0, -0.5f}, 0},    {{-3, 0, 2.5f}, 0},    {{3, 0, 2.5f}, 0}};
    // The default of 6 is the number of spots, which is also the most a town may ask for.
    const int members = whole(c, "members", 6, 0, int(spots.size()), "/crew");
    json kids = json::array(), list = json::array();
    for (int i = 0; i < members && i < int(spots.size()); ++i) {
        const std::string n = "Crew " + std::to_string(i + 1);
        // The offsets are added to the mansion's root without any turn, which holds because build
        // places the mansion unrotated.
        json m = place("CrewMember", n, home + spots[std::size_t(i)].first, spots[std::size_t(i)].second);
        // Members are created switched off. They are listed in the CrewManager in the order of
        // their numbers, so the list also fixes which place in the house each one has.
        m["active"] = false;
        m["overrides"][""]["GM_AI"]["gangGroupManager"] = refTo("Crew");
        kids.push_back(m);
        list.push_back(refTo("Crew/" + n));
    }
    return {{"name", "Crew"},
            {"components", json::array({{{"type", "GG_Manager"}, {"fields", {{"weaponDamage", number(c, "weaponDamage", 3.0, "/crew")}, {"MembersHealth", number(c, "MembersHealth", 100.0, "/crew")}}}},
                                        {{"type", "CrewManager"}, {"fields", {{"playerGang", refTo("Crew")}, {"AllPlayerCrew", list}}}}})},
            {"children", kids}};
}

json TownExpander::traffic() {
    json points = json::array();
    // Two points near each site where the police car may turn up: on the far lane, a little up and
    // down the road from the bay.
    for (std::size_t i = 0; i < bays_.size(); ++i) {
        for (float sign : {-1.0f, 1.0f}) {
            bool placed = false;
            for (float along : {11.0f, 6.0f}) {
                // The bay is 2.5 past the kerb, and 5 more gives 7.5: the middle of the far half
                // of a road 10 wide. On each side of the bay 11 along the road is tried first,
                // then 6 if that spot is off the map or not road.
                const glm::vec3 p = bays_[i] + towardRoad_[i] * 5.0f + alongRoad_[i] * (sign * along);
                int r = 0, c = 0;
                if (map_.cellAt(p, r, c) && isRoad(r, c)) {
                    // The number is the count before the point is added, so the names run from 0
                    // without gaps, as the references built after this loop expect.
                    points.push_back({{"name", "Point " + std::to_string(points.size())}, {"transform", {{"position", vec(p)}}}});
                    placed = true;
                    break;
                }
            }
            if (!placed) fail("/sites/" + std::to_string(i), "the road in front of site " + std::to_string(i + 1) + " is too short for the police to turn up there");
        }
    }
    json pathPoints = json::array();
    for (std::size_t i = 0; i < points.size(); ++i) pathPoints.push_back(refTo("Traffic/Police Points/Point " + std::to_string(i)));
    json kids = json::array({{{"name", "Police Points"},
                              {"components", json::array({{{"type", "NewTrafficCarManager"}, {"fields", {{"pathPoints", pathPoints}}}}})},
                              {"children", points}}});
    const json loops = town_.value("loops", json::array());
    json cars = json::array();
    if (!loops.is_array()) fail("/loops", "expected a list of loops {\"name\", \"around\": \"a map character\", \"cars\": [colours]}");
    else
        for (std::size_t i = 0; i < loops.size(); ++i) {
            json l = loopAround(loops[i], i);
            // A loop that could not be laid out was reported inside loopAround; skipping it here
            // lets the remaining loops be checked.
            if (l.is_null()) continue;
            // Each car drives the loop from its own corner, the next car half a loop on.
            const std::string loopName = l["name"];
            const json colours = loops[i].value("cars", json::array());
            if (!colours.is_array()) {
                fail("/loops/" + std::to_string(i) + "/cars", "expected the cars' colours: [\"#RRGGBB\", ...]");
                continue;
            }
            for (std::size_t k = 0; k < colours.size(); ++k) {
                // Car 0 starts at P0 and drives P0, P1, P2, P3. Car 1 starts at P2 and drives P2,
                // P3, P0, P1, the opposite corner of the same circuit.
                const std::size_t first = (2 * k) % 4;
                json path = json::array();
                for (std::size_t j = 0; j < 4; ++j) path.push_back(refTo("Traffic/" + loopName + "/P" + std::to_string((first + j) % 4)));
                json car = {{"template", "TrafficCar"},
                            {"name", "Car " + loopName.substr(loopName.rfind(' ') + 1) + std::to_string(k + 1)},
                            {"transform", {{"position", l["children"][first]["transform"]["position"]}}}};
                car["overrides"][""]["CarController"]["path"] = path;
                car["overrides"]["Body"]["MeshRenderer"]["color"] = colours[k];
                cars.push_back(car);
            }
            kids.push_back(l);
        }
    // The cars come after the loops as children of Traffic itself, not of their loop, and reach
    // the corner points through full paths.
    for (const auto& c : cars) kids.push_back(c);
    return {{"name", "Traffic"}, {"children", kids}};
}

// The four junctions round the block that holds the first cell of a character, for a traffic loop.
json TownExpander::loopAround(const json& loop, std::size_t index) {
    const std::string path = "/loops/" + std::to_string(index);
    checkKeys(loop, path, {"name", "around", "cars"});
    const std::string around = text(loop, "around", "", path);
    if (around.size() != 1) {
        fail(path + "/around", "expected one map character: the loop goes round the block holding it");
        return nullptr;
    }
    int sr = -1, sc = -1;
    // The search goes in reading order and stops at the first match, so a character that appears
    // in several blocks selects the one nearest the top.
    for (int r = 0; r < map_.rows() && sr < 0; ++r)
        for (int c = 0; c < map_.cols(); ++c)
            if (map_.at(r, c) == around[0]) {
                sr = r, sc = c;
                break;
            }
    if (sr < 0) {
        fail(path + "/around", "no '" + around + "' on the map");
        return nullptr;
    }
    // The block: every cell reached from there without crossing a road.
    int minR = sr, maxR = sr, minC = sc, maxC = sc;
    // A flood fill over the four neighbours. Cells are marked when they are queued, not when they
    // are taken, so none is queued twice. Only roads and the map's edge stop it, so grass,
    // pavement and buildings count as one block.
    std::vector<std::vector<bool>> seen(std::size_t(map_.rows()), std::vector<bool>(std::size_t(map_.cols()), false));
    std::vector<std::pair<int, int>> todo{{sr, sc}};
    seen[std::size_t(sr)][std::size_t(sc)] = true;
    while (!todo.empty()) {
        const auto [y, x] = todo.back();
        todo.pop_back();
        minR = std::min(minR, y), maxR = std::max(maxR, y), minC = std::min(minC, x), maxC = std::max(maxC, x);
        for (const auto& [dy, dx] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int ny = y + dy, nx = x + dx;
            if (map_.inside(ny, nx) && !isRoad(ny, nx) && !seen[std::size_t(ny)][std::size_t(nx)]) {
                seen[std::size_t(ny)][std::size_t(nx)] = true;
                todo.emplace_back(ny, nx);
            }
        }
    }
    // Junction centres lie half a road beyond the block's corners: south-west, north-west, north-east, south-east.
    const TownMap::Rect block{minR, minC, maxR - minR + 1, maxC - minC + 1};
    const float h = kRoadWidth / 2;
    // With the block's west edge at x = 20 and its south edge at z = -60, P0 lies at (15, -65).
    // From there the order goes round clockwise as seen on the map.
    const std::vector<glm::vec3> corners = {{map_.westX(block) - h, 0, map_.southZ(block) - h},
                                            {map_.westX(block) - h, 0, map_.northZ(block) + h},
                                            {map_.eastX(block) + h, 0, map_.northZ(block) + h},
                                            {map_.eastX(block) + h, 0, map_.southZ(block) - h}};
    json pts = json::array();
    for (std::size_t k = 0; k < corners.size(); ++k) {
        int r = 0, c = 0;
        // A block at the map's edge fails here too, because some of its corners then lie outside
        // the map.
        if (!map_.cellAt(corners[k], r, c) || map_.at(r, c) != '+') {
            fail(path, "the block round '" + around + "' has no junction at its corner " + std::to_string(k + 1) +
                           " (south-west, north-west, north-east, south-east): a loop needs roads all round");
            return nullptr;
        }
        pts.push_back({{"name", "P" + std::to_string(k)}, {"transform", {{"position", vec(corners[k])}}}});
    }
    return {{"name", text(loop, "name", "Loop " + std::to_string(index + 1), path)}, {"children", pts}};
}

json TownExpander::boundary() const {
    const float w = map_.width(), d = map_.height();
    const float x0 = map_.origin().x, z0 = map_.origin().y;
    json hedge = palette().value("hedge", json());
    auto piece = [&](const char* n, glm::vec3 p, float yaw, float len) {
        // Each hedge is 1 thick and centred 0.5 outside the map, so its inner face lies on the
        // map's edge. The collider is 3 high against 1.3 drawn, which makes it a taller barrier
        // than it looks.
        json o = sized(place("Hedge", n, p, yaw), 1, 1.3f, 3, len);
        if (!hedge.is_null()) o["overrides"][""]["MeshRenderer"]["color"] = hedge;
        return o;
    };
    // The extra 2 in length carries each hedge 1 past both corners, which closes the gaps where
    // two of them meet.
    return json::array({piece("Hedge West", {x0 - 0.5f, 0, z0 - d / 2}, 0, d + 2), piece("Hedge East", {x0 + w + 0.5f, 0, z0 - d / 2}, 0, d + 2),
                        piece("Hedge South", {x0 + w / 2, 0, z0 - d - 0.5f}, 90, w + 2), piece("Hedge North", {x0 + w / 2, 0, z0 + 0.5f}, 90, w + 2)});
}

// The chain hands the k-th robbery objective to the k-th site and an escape to the robbery before
// it, so a list that does not follow the sites could never be finished: one robbery objective per
// site, in site order (the gang boss's last, as FightTheBoss), and no escape before the first one.
void TownExpander::checkObjectiveChain(const json& levelFields) {
    const json list = levelFields.is_object() ? levelFields.value("objectivesDatas", json()) : json();
    const json sites = town_.value("sites", json::array());
    // A town that gives no objectives list is not checked, and faults in the sites list itself are
    // reported by sites().
    if (!list.is_array() || !sites.is_array() || sites.empty()) return;
    std::size_t robberies = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string type = list[i].is_object() ? text(list[i], "objectiveType", "", "/level/objectivesDatas/" + std::to_string(i)) : "";
        const std::string at = "/level/objectivesDatas/" + std::to_string(i) + "/objectiveType";
        if (type == "EscapePolice" && robberies == 0) fail(at, "an escape before the first robbery can never be done: there is no chase yet");
        if (type != "RobShop" && type != "FightTheBoss") continue;
        // With three sites the robberies must read RobShop, RobShop, FightTheBoss. EscapePolice
        // and other types may stand between them and are not counted.
        const bool bossSite = robberies + 1 == sites.size();
        // Robberies beyond the number of sites are not matched one by one; they show up once, in
        // the count after the loop.
        if (robberies < sites.size() && type != (bossSite ? "FightTheBoss" : "RobShop"))
            fail(at, "robbery objective " + std::to_string(robberies + 1) + " belongs to site " + std::to_string(robberies + 1) +
                         (bossSite ? ", the gang boss's: expected FightTheBoss" : ": expected RobShop (only the gang boss's site is FightTheBoss)"));
        ++robberies;
    }
    if (robberies != sites.size())
        fail("/level/objectivesDatas", "expected one robbery objective (RobShop, the last FightTheBoss) for each of the " + std::to_string(sites.size()) +
                                           " sites, in site order; found " + std::to_string(robberies));
}

std::string TownExpander::text(const json& object, const char* key, const std::string& fallback, const std::string& path) {
    // The four readers share this rule: a missing key quietly gives the fallback, while a value of
    // the wrong kind is reported and then gives the fallback as well. The contains test must come
    // before the lookup, because the object is const.
    if (!object.is_object() || !object.contains(key)) return fallback;
    if (const json& v = object[key]; v.is_string()) return v.get<std::string>();
    fail(path + "/" + key, "expected text");
    return fallback;
}

bool TownExpander::flag(const json& object, const char* key, bool fallback, const std::string& path) {
    if (!object.is_object() || !object.contains(key)) return fallback;
    if (const json& v = object[key]; v.is_boolean()) return v.get<bool>();
    fail(path + "/" + key, "expected true or false");
    return fallback;
}

double TownExpander::number(const json& object, const char* key, double fallback, const std::string& path) {
    if (!object.is_object() || !object.contains(key)) return fallback;
    // A number too large for a double reads as infinite: no place, speed or amount of a town is.
    if (const json& v = object[key]; v.is_number() && std::abs(v.get<double>()) <= kFarthest) return v.get<double>();
    fail(path + "/" + key, "expected a number within a million");
    return fallback;
}

int TownExpander::whole(const json& object, const char* key, int fallback, int least, int most, const std::string& path) {
    if (!object.is_object() || !object.contains(key)) return fallback;
    // A value written as 3.0 is a floating-point number to the JSON reader and is refused,
    // although it is whole.
    if (const json& v = object[key]; v.is_number_integer() && v.get<long long>() >= least && v.get<long long>() <= most) return v.get<int>();
    fail(path + "/" + key, "expected a whole number from " + std::to_string(least) + " to " + std::to_string(most));
    return fallback;
}

json TownExpander::palette() const {
    const json p = town_.value("palette", json::object());
    // A palette of the wrong type becomes an empty one, so callers can look for a colour without
    // checking the type; build reports the fault once.
    return p.is_object() ? p : json::object();
}
