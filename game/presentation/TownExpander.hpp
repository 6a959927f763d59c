#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/scene/ContentError.hpp"
#include "game/presentation/TownMap.hpp"

// Turns a town file (content/towns/<Name>.json: a map of cells with a legend, the sites, the crew
// and the level's settings) into the level object a level template holds: ground, roads and
// crossings, pavements, buildings, the mansion with the van and the crew, the police station, the
// robbery sites with their gangs, the traffic points, scenery and the hedge round the town. Every
// fault is reported with the file and, for the map, the row and column of the cell; a faulty file
// expands to nothing. The expanded object is then checked like any template.
//
// The map's own characters: '=' a road running east-west and '|' one running north-south (both two
// cells, 10 units, wide), '+' a junction (2 × 2), '.' pavement, ',' grass, 'M' the mansion (6 × 6,
// its gate on the road along its top), 'P' the police station and '1'…'9' the robbery sites in play
// order (each faces the road it touches). Every other character is the legend's.
class TownExpander {
public:
    static std::optional<nlohmann::json> expand(const std::string& fileLabel, const std::string& text,
                                                std::vector<eng::ContentProblem>& problems);

    enum class Side { North, East, South, West };

private:
    using json = nlohmann::json;
    struct LegendEntry {
        std::string templateName, name, ground = "pavement";
        int cellsWide = 0, cellsHigh = 0;   // 0: the whole rectangle is one object
        float rotation = 0;
        bool scenery = false;
        json color, overrides;
    };
    struct Facing {
        Side side = Side::North;
        glm::vec3 root{0};   // 6 in from the kerb, at the middle of the side
    };

    TownExpander(const json& town, const TownMap& map, std::vector<eng::ContentProblem>& problems)
        : town_(town), map_(map), problems_(problems) {}

    json build(const std::string& name);
    void readLegend();
    bool isRoad(int r, int c) const;
    bool isPaved(int r, int c) const;
    std::vector<Side> roadSides(const TownMap::Rect& r, bool allowNorth) const;
    std::optional<Facing> face(const TownMap::Rect& r, const json& entry, const std::string& what, int minAlong, int minDepth,
                               bool allowNorth);

    json ground() const;
    json roads();
    json pavements() const;
    json legendObjects(bool scenery);
    std::optional<glm::vec3> mansion();
    json upgrades(const json& levelFields);
    json police();
    json sites();
    void checkObjectiveChain(const json& levelFields);
    json site(int index, const TownMap::Rect& rect, bool last);
    json crew(glm::vec3 mansion);
    json traffic();
    json loopAround(const json& loop, std::size_t index);
    json boundary() const;
    void checkKeys(const json& object, const std::string& path, const std::vector<std::string>& known);
    // A field of an object of the file, checked: a value of another type or out of range is reported
    // at its path and the fallback taken, so that one reading names every fault. A missing field (or
    // an object that is none) gives the fallback.
    std::string text(const json& object, const char* key, const std::string& fallback, const std::string& path);
    bool flag(const json& object, const char* key, bool fallback, const std::string& path);
    double number(const json& object, const char* key, double fallback, const std::string& path);   // finite
    int whole(const json& object, const char* key, int fallback, int least, int most, const std::string& path);
    json palette() const;   // the colours by piece, empty when the file gives none (or no object)
    void fail(const std::string& path, const std::string& reason) { problems_.push_back(map_.problem(path, reason)); }

    const json& town_;
    const TownMap& map_;
    std::vector<eng::ContentProblem>& problems_;
    std::map<char, LegendEntry> legend_;
    std::map<std::string, int> counters_;
    std::vector<std::string> sceneryNames_;
    std::vector<glm::vec3> shops_;           // each site's root, at the middle of the shop's front
    std::vector<glm::vec3> bays_;            // each site's parking bay
    std::vector<glm::vec3> alongRoad_;       // each site's road direction at its bay
    std::vector<glm::vec3> towardRoad_;      // each site's facing
};
