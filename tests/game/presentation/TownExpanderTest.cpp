#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/BuiltinContent.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/ContentError.hpp"
#include "game/presentation/TownExpander.hpp"

namespace {

using json = nlohmann::json;

// A small town: a road round three sides of two blocks, the west road running on south past the
// mansion, one robbery site facing the west road, the police facing the east one. Origin (0, 0):
// cell (row r, column c) spans x 5c … 5c + 5 and z −5r … −5r − 5.
std::vector<std::string> smallMap() {
    return {
        "................",   //  0
        "++============++",   //  1
        "++============++",   //  2
        "||1111....PPPP||",   //  3
        "||1111....PPPP||",   //  4
        "||1111....PPPP||",   //  5
        "||..hh....PPPP||",   //  6
        "||..hh.......t||",   //  7
        "++============++",   //  8
        "++============++",   //  9
        "||...MMMMMM.....",   // 10
        "||...MMMMMM.....",   // 11
        "||...MMMMMM.....",   // 12
        "||...MMMMMM.....",   // 13
        "||...MMMMMM.....",   // 14
        "||...MMMMMM.....",   // 15
    };
}

const std::string kPrices = R"({"crew": [300, 600], "weapon": [{"price": 200, "damage": 8}], "van": [{"price": 250, "health": 150}, {"price": 500, "health": 220}]})";

// The file as a designer writes it: one map row a line, so that faults have a line and column.
std::string townText(const std::vector<std::string>& rows, const std::string& sites = R"([{"cash": 400, "extraRivals": 2}])",
                     const std::string& legend = R"({"h": {"template": "HouseSmall", "cells": [2, 2]}, "t": {"template": "Tree", "scenery": true}})",
                     const std::string& upgrades = kPrices, const std::string& level = R"({"maxCrew": 3})") {
    std::string text = "{\n  \"origin\": [0, 0],\n  \"map\": [\n";
    for (std::size_t i = 0; i < rows.size(); ++i) text += "    \"" + rows[i] + "\"" + (i + 1 < rows.size() ? ",\n" : "\n");
    text += "  ],\n  \"legend\": " + legend + ",\n  \"sites\": " + sites + ",\n  \"police\": {\"faces\": \"east\"},\n  \"loops\": [{\"name\": \"Loop A\", \"around\": \"1\"}],\n" +
            "  \"upgrades\": " + upgrades + ",\n  \"level\": " + level + "\n}\n";
    return text;
}

json expandOk(const std::string& text) {
    std::vector<eng::ContentProblem> problems;
    const auto level = TownExpander::expand("content/towns/Small.json", text, problems);
    std::string all;
    for (const auto& p : problems) all += p.text() + "\n";
    EXPECT_TRUE(problems.empty()) << all;
    return level.value_or(json());
}

const json& child(const json& parent, const std::string& name) {
    static const json none;
    for (const auto& c : parent.at("children"))
        if (c.value("name", "") == name) return c;
    ADD_FAILURE() << "no child " << name;
    return none;
}

glm::vec3 at(const json& o) {
    const json& p = o.at("transform").at("position");
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}
float yaw(const json& o) { return o.at("transform").contains("rotation") ? o["transform"]["rotation"][1].get<float>() : 0.0f; }

TEST(TownExpander, TheMapBecomesTheLevelsObjectsWhereItsCellsLie) {
    const json level = expandOk(townText(smallMap()));
    EXPECT_EQ(level.at("name"), "Small");

    // The mansion's gate is on the kerb of the road along its top (z −50); van and boss as the kit has them.
    EXPECT_EQ(at(child(level, "Mansion")), glm::vec3(40, 0, -71));
    EXPECT_EQ(at(child(level, "Van")), glm::vec3(44.5f, 0.02f, -58));
    EXPECT_EQ(level["components"][1]["type"], "LevelController");
    EXPECT_EQ(level["components"][1]["fields"]["playerPos"], json::array({40, 0, -73}));
    // The level bar runs from the boss's start to the gang boss's shop.
    EXPECT_EQ(level["components"][1]["fields"]["levelBarRange"], json::array({-73, -22.5}));
    // The town's prices go to the mansion's upgrades, one row a level to buy.
    const json& prices = child(level, "Mansion")["overrides"]["Upgrades"]["UpgradesManager"];
    EXPECT_EQ(prices["crews"], json::parse(R"([{"name": "Crew member 2", "Price": 300}, {"name": "Crew member 3", "Price": 600}])"));
    EXPECT_EQ(prices["Weapon"], json::parse(R"([{"name": "Gun 2", "Price": 200, "Damage": 8}])"));
    EXPECT_EQ(prices["van"][1], json::parse(R"({"name": "Van 3", "Price": 500, "Health": 220})"));

    // The site faces the west road: its root 6 in from the kerb at x 10, turned to look west.
    const json& site = child(child(level, "Sites"), "Site 1");
    EXPECT_EQ(at(site), glm::vec3(16, 0, -22.5f));
    EXPECT_EQ(yaw(site), -90);
    const json& objective = site["overrides"][""]["ObjectiveManager"];
    EXPECT_EQ(objective["cashAmount"], 400);
    EXPECT_EQ(objective["bossObjective"], true) << "the last site is the gang boss's";
    EXPECT_EQ(objective["objectiveAttached"], "FightTheBoss");
    EXPECT_EQ(site["children"][0]["template"], "BossGang");
    EXPECT_EQ(site["children"][0]["children"].size(), 2u) << "two extra rivals";
    EXPECT_EQ(site["children"][1]["name"], "EndOfLevel");
    const json& police = child(level, "PoliceStation");
    EXPECT_EQ(at(police), glm::vec3(64, 0, -25));
    EXPECT_EQ(yaw(police), 90);

    // Roads: three straight east-west pieces' worth, the west road in two, the east one; junctions by
    // their open sides (the one west of the mansion road is a T closed to the west).
    std::map<std::string, int> kinds;
    float tYaw = -1;
    for (const auto& r : child(level, "Roads")["children"]) {
        ++kinds[r["template"].get<std::string>()];
        if (r["template"] == "CrossingT") tYaw = yaw(r);
    }
    EXPECT_EQ(kinds["Road"], 2 + 2 + 1);
    EXPECT_EQ(kinds["Crossing"], 3);
    EXPECT_EQ(kinds["CrossingT"], 1);
    EXPECT_EQ(tYaw, 90);

    // Pavement covers every paved cell once: the area of the blocks is the count of paved cells.
    float area = 0;
    for (const auto& p : child(level, "Pavements")["children"]) {
        const json& s = p["overrides"][""]["BoxCollider"]["size"];
        area += s[0].get<float>() * s[2].get<float>();
    }
    int paved = 0;
    for (const auto& row : smallMap())
        for (char ch : row) paved += ch == '.' || ch == 'P' || ch == '1' || ch == 'h';
    EXPECT_EQ(area, 25.0f * float(paved));

    // Two police points near the site on the far lane; the loop's four junctions round its block.
    const json& points = child(child(level, "Traffic"), "Police Points")["children"];
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(at(points[0]), glm::vec3(2.5f, 0, -33.5f));
    EXPECT_EQ(at(points[1]), glm::vec3(2.5f, 0, -11.5f));
    const json& loop = child(child(level, "Traffic"), "Loop A")["children"];
    ASSERT_EQ(loop.size(), 4u);
    EXPECT_EQ(at(loop[0]), glm::vec3(5, 0, -45));
    EXPECT_EQ(at(loop[2]), glm::vec3(75, 0, -10));

    // Scenery is listed for culling; six crew members wait, off, in the house.
    EXPECT_EQ(child(level, "Scenery")["components"][0]["fields"]["objects"], json::array({{{"ref", "Scenery/Tree 1"}}}));
    EXPECT_EQ(child(level, "Crew")["children"].size(), 6u);
}

// A legend's list of colours goes round its pieces in reading order; null keeps the template's own.
TEST(TownExpander, AListOfColoursGoesRoundThePieces) {
    std::vector<std::string> rows = smallMap();
    rows[6].replace(4, 6, "hhhhhh");
    rows[7].replace(4, 6, "hhhhhh");
    const json level = expandOk(townText(rows, R"([{}])", R"({"h": {"template": "HouseSmall", "cells": [2, 2], "color": ["#112233", null]}, "t": {"template": "Tree", "scenery": true}})"));
    std::vector<json> colours;
    for (const auto& b : child(level, "Buildings")["children"]) {
        const json& ov = b.value("overrides", json::object());
        colours.push_back(ov.contains("") ? ov[""]["MeshRenderer"]["color"] : json());
    }
    EXPECT_EQ(colours, (std::vector<json>{"#112233", nullptr, "#112233"}));
}

// The expanded town is a template like any other: the whole shipped level data with it loads.
TEST(TownExpander, AnExpandedTownLoadsWithTheShippedTemplates) {
    std::map<std::string, std::string> files;
    for (const auto& f : eng::builtinContentFiles()) files[f.name] = std::string(f.begin, f.end);
    files["towns/Small.json"] = townText(smallMap());
    const auto content = eng::Content::fromFiles(files);
    const eng::Template* t = content->findTemplate("Small");
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->root.find("Sites/Site 1/Gang/Extra 2"), nullptr);
    EXPECT_NE(t->root.find("Mansion/Door"), nullptr);

    // A fault the expander cannot see (an unknown template in the legend) is named in the expanded file.
    files["towns/Small.json"] = townText(smallMap(), R"([{}])", R"({"h": {"template": "Hut", "cells": [2, 2]}, "t": {"template": "Tree"}})");
    try {
        eng::Content::fromFiles(files);
        ADD_FAILURE() << "loaded a town with an unknown template";
    } catch (const eng::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("towns/Small.json (as expanded)"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("unknown template \"Hut\""), std::string::npos) << e.what();
    }
}

struct BadTown {
    const char* what;
    int row, col;        // a cell to change (row −1: none)
    const char* cells;   // what to write there
    std::string sites, legend;
    const char* message;
    int line, column;    // where the message points (0: not at a cell)
    std::string upgrades = kPrices;
};

TEST(TownExpander, EveryFaultNamesTheFileTheCellAndWhatIsWrong) {
    const std::string legend = R"({"h": {"template": "HouseSmall", "cells": [2, 2]}, "t": {"template": "Tree", "scenery": true}})";
    const std::string sites = R"([{}])";
    // Row r of the map is on line r + 4 of the file; column c at column c + 6.
    const std::vector<BadTown> cases = {
        {"unknown cell", 7, 6, "x", sites, legend, "map row 8, column 7 ('x'): unknown cell", 11, 12},
        {"not a rectangle", 7, 6, "h", sites, legend, "must fill a rectangle", 10, 12},
        {"wide road", 7, 2, "============", sites, legend, "is 2 cells high; this one is 3", 11, 8},
        {"road into road", 7, 0, "==", sites, legend, "an east-west road meets a north-south one", 0, 0},
        {"mansion off the road", 9, 5, "......", sites, legend, "a road must run along its whole top side", 14, 11},
        {"site too small", 5, 2, "....", sites, legend, "site 1 needs 3 cells along its road and 4 deep; it has 2 and 4", 7, 8},
        {"site without its entry", 7, 6, "2", sites, legend, "site 2 has no entry in \"sites\"", 11, 12},
        {"site facing no road", -1, 0, "", R"([{"faces": "east"}])", legend, "faces east, but no road runs along that whole side", 7, 8},
        {"site facing north", -1, 0, "", R"([{"faces": "north"}])", legend, "\"faces\" is east, south or west", 7, 8},
        {"legend takes a map character", -1, 0, "", sites, R"({"M": {"template": "Tree"}})", "at /legend/M: 'M' is one of the map's own characters", 0, 0},
        {"pieces that do not divide", -1, 0, "", sites, R"({"h": {"template": "HouseSmall", "cells": [3, 2]}, "t": {"template": "Tree"}})", "do not divide", 10, 10},
        {"a site's unknown key", -1, 0, "", R"([{"cash": 1, "guards": 3}])", legend, "at /sites/0/guards: unknown key \"guards\"", 0, 0},
        {"a colour that is none", -1, 0, "", sites, R"({"h": {"template": "HouseSmall", "cells": [2, 2], "color": ["#FFFFFF", 7]}})",
         "at /legend/h/color/1: expected a colour", 0, 0},
        {"no prices", -1, 0, "", sites, legend, "at /upgrades: expected the town's prices", 0, 0, "null"},
        {"fewer hires than the crew grows", -1, 0, "", sites, legend, "at /upgrades/crew: maxCrew 3 needs 2 hires; the list has 1", 0, 0,
         R"({"crew": [300], "weapon": [{"price": 200, "damage": 8}], "van": [{"price": 250, "health": 150}]})"},
        {"a price that is no whole number", -1, 0, "", sites, legend, "at /upgrades/weapon/0/price: expected a price", 0, 0,
         R"({"crew": [300, 600], "weapon": [{"price": 19.5, "damage": 8}], "van": [{"price": 250, "health": 150}]})"},
        {"a van level without its health", -1, 0, "", sites, legend, "at /upgrades/van/0/health: expected a number above 0", 0, 0,
         R"({"crew": [300, 600], "weapon": [{"price": 200, "damage": 8}], "van": [{"price": 250}]})"},
        // The town's own crew key rides after the prices.
        {"more crew than the house has places", -1, 0, "", sites, legend, "at /crew/members: expected a whole number from 0 to 6", 0, 0,
         kPrices + R"(, "crew": {"members": 7})"},
    };
    for (const BadTown& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> rows = smallMap();
        if (c.row >= 0) rows[std::size_t(c.row)].replace(std::size_t(c.col), std::string(c.cells).size(), c.cells);
        std::vector<eng::ContentProblem> problems;
        EXPECT_FALSE(TownExpander::expand("content/towns/Small.json", townText(rows, c.sites, c.legend, c.upgrades), problems));
        std::string all;
        bool found = false;
        for (const auto& p : problems) {
            all += p.text() + "\n";
            EXPECT_EQ(p.file, "content/towns/Small.json");
            if (p.text().find(c.message) == std::string::npos) continue;
            found = true;
            if (c.line) {
                EXPECT_EQ(p.line, c.line) << p.text();
                EXPECT_EQ(p.column, c.column) << p.text();
            }
        }
        EXPECT_TRUE(found) << "expected \"" << c.message << "\" among:\n" << all;
    }
}

// When a level is played again the targets bar marks one slot per robbed shop in slot order, which
// holds only while every site before the gang boss's brings one target.
TEST(TownExpander, ASiteBeforeTheGangBossWithoutATargetIsAFault) {
    std::vector<std::string> rows = smallMap();
    for (std::size_t r = 4; r <= 7; ++r) rows[r].replace(6, 3, "222");
    const json level = expandOk(townText(rows, R"([{}, {}])"));
    EXPECT_TRUE(level.is_object());

    std::vector<eng::ContentProblem> problems;
    EXPECT_FALSE(TownExpander::expand("content/towns/Small.json", townText(rows, R"([{"target": ""}, {}])"), problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].text().find("at /sites/0/target: every site before the gang boss's has a target"), std::string::npos)
        << problems[0].text();
}

// The chain hands its k-th robbery objective to the k-th site, so a list that does not follow the
// sites loads a level whose chain can never be finished.
TEST(TownExpander, AnObjectiveListThatDoesNotFollowTheSitesIsAFault) {
    std::vector<std::string> rows = smallMap();
    for (std::size_t r = 4; r <= 7; ++r) rows[r].replace(6, 3, "222");
    auto level = [](const std::vector<const char*>& types) {
        json list = json::array();
        for (const char* t : types) list.push_back({{"objectiveDescription", t}, {"reward", 10}, {"objectiveType", t}});
        return json{{"maxCrew", 3}, {"objectivesDatas", list}}.dump();
    };
    struct Case {
        std::vector<const char*> types;
        const char* reported;   // "" when the list is right
    };
    const Case cases[] = {
        {{"RobShop", "EscapePolice", "UpgradeWeapon", "FightTheBoss"}, ""},
        {{"EscapePolice", "RobShop", "FightTheBoss"}, "at /level/objectivesDatas/0/objectiveType: an escape before the first robbery"},
        {{"FightTheBoss", "FightTheBoss"}, "at /level/objectivesDatas/0/objectiveType: robbery objective 1 belongs to site 1: expected RobShop"},
        {{"RobShop", "RobShop"}, "at /level/objectivesDatas/1/objectiveType: robbery objective 2 belongs to site 2, the gang boss's"},
        {{"RobShop", "UpgradeCrew"}, "at /level/objectivesDatas: expected one robbery objective (RobShop, the last FightTheBoss) for each of the 2 sites, in site order; found 1"},
        {{"RobShop", "FightTheBoss", "RobShop"}, "found 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(json(c.types).dump());
        std::vector<eng::ContentProblem> problems;
        const bool loaded = TownExpander::expand("content/towns/Small.json", townText(rows, R"([{}, {}])", R"({"h": {"template": "HouseSmall", "cells": [2, 2]}, "t": {"template": "Tree", "scenery": true}})", kPrices, level(c.types)), problems).has_value();
        std::string all;
        for (const auto& p : problems) all += p.text() + "\n";
        EXPECT_EQ(loaded, !*c.reported) << all;
        if (*c.reported) {
            EXPECT_NE(all.find(c.reported), std::string::npos) << all;
        }
    }
}

// A value of the wrong type or out of range anywhere in the file is a fault at its place, never an
// exception out of the reader (which ended the program) nor a number that overflows a float.
TEST(TownExpander, EveryMalformedValueIsAFaultAtItsPath) {
    struct Case {
        const char* path;   // where the value goes, as a JSON pointer
        const char* value;  // as written in the file
        const char* reported;
    };
    const Case cases[] = {
        {"/origin", "[1e999, 0]", "malformed JSON: [json.exception.out_of_range.406] number overflow parsing '1e999'"},
        {"/origin", "[0, -1e300]", "at /origin: expected [x, z]"},
        {"/name", "7", "at /name: expected text"},
        {"/legend/h/scenery", "1", "at /legend/h/scenery: expected true or false"},
        {"/legend/t/ground", "5", "at /legend/t/ground: expected \"pavement\" or \"grass\""},
        {"/legend/h/name", "[]", "at /legend/h/name: expected text"},
        {"/legend/h/rotation", "1e300", "at /legend/h/rotation: expected a number"},
        {"/legend/h/cells", "[3000000000, 2]", "at /legend/h/cells: expected [wide, high]"},
        {"/sites/0/cash", "\"many\"", "at /sites/0/cash: expected a whole number"},
        {"/sites/0/extraRivals", "10000000000", "at /sites/0/extraRivals: expected a whole number from 0 to 5"},
        {"/sites/0/target", "3", "at /sites/0/target: expected text"},
        {"/sites/0/gang", "{}", "at /sites/0/gang: expected text"},
        {"/crew", "5", "at /crew: expected the crew's settings"},
        {"/crew", R"({"members": "six"})", "at /crew/members: expected a whole number"},
        {"/crew", R"({"weaponDamage": -1e200})", "at /crew/weaponDamage: expected a number"},
        {"/palette", "[1]", "at /palette: expected the colours by piece"},
        {"/loops/0/around", "1", "at /loops/0/around: expected text"},
        {"/loops/0/name", "2", "at /loops/0/name: expected text"},
        {"/loops/0/cars", "\"red\"", "at /loops/0/cars: expected the cars' colours"},
        {"/upgrades/van/0/health", "1e39", "at /upgrades/van/0/health: expected a number above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " = " + c.value);
        // The value goes in as written: a number past a double's range does not survive a round trip.
        json town = json::parse(townText(smallMap()));
        town[json::json_pointer(c.path)] = "@value@";
        std::string text = town.dump(2);
        text.replace(text.find("\"@value@\""), 9, c.value);
        std::vector<eng::ContentProblem> problems;
        EXPECT_FALSE(TownExpander::expand("content/towns/Small.json", text, problems));
        std::string all;
        bool found = false;
        for (const auto& p : problems) {
            all += p.text() + "\n";
            EXPECT_EQ(p.file, "content/towns/Small.json");
            EXPECT_TRUE(!p.path.empty() || p.line > 0) << p.text();   // a place in the file, always
            found = found || p.text().find(c.reported) != std::string::npos;
        }
        EXPECT_TRUE(found) << "expected \"" << c.reported << "\" among:\n" << all;
    }
}

TEST(TownExpander, MalformedFilesAndRowsAreReportedWithoutAnExpansion) {
    std::vector<eng::ContentProblem> problems;
    EXPECT_FALSE(TownExpander::expand("t.json", "{\n  \"map\": [\n", problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 3);
    EXPECT_NE(problems[0].reason.find("malformed JSON"), std::string::npos);

    problems.clear();
    std::vector<std::string> rows = smallMap();
    rows[4] += "..";
    EXPECT_FALSE(TownExpander::expand("t.json", townText(rows), problems));
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0].text(), "t.json:8:6: at map row 5, column 1 ('|'): the row has 18 cells, the first row 16; every row is as wide");
}

} // namespace
