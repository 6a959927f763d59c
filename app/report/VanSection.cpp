// "van": the van's state, health and place, and whether it waits for the boss or shows its route;
// "routeLine": the line it draws.
#include "app/report/ReportSection.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/render/SlidingDoor.hpp"
#include "game/player/NavmeshPathDraw.hpp"
#include "game/player/VanController.hpp"

namespace {

// Reports the van and its route line, both reached through the van's singleton. The route section
// measures the points held by the line renderer at that moment, so its count and length describe
// the line as set up for drawing.
nlohmann::json vanSection(GameSession&) {
    const VanController* van = VanController::instance;
    if (!van) return nullptr;
    // The state serves as an index into the name table and is checked first; a value beyond the
    // table gives "?" instead of reading past its end.
    const auto state = static_cast<std::size_t>(van->_vanState);
    const auto& names = eng::EnumNames<VanController::VanState>::names;
    nlohmann::json j = {
        {"state", state < names.size() ? names[state] : "?"},
        {"health", van->health},
        {"maxHealth", van->_health},
        {"position", jsonVec(van->transform().position())},
        {"isDead", van->isDead},
        {"awaiting", van->awaiting},
        {"showArrow", van->showArrow},
    };
    if (const eng::SlidingDoor* door = van->gameObject().getComponentInChildren<eng::SlidingDoor>()) j["doorOpen"] = door->isOpen();
    if (van->arrowTarget) j["arrowTarget"] = jsonVec(van->arrowTarget->position());
    return j;
}

nlohmann::json routeLineSection(GameSession&) {
    const VanController* van = VanController::instance;
    if (!van || !van->navmeshPathDraw) return nullptr;
    const NavmeshPathDraw& draw = *van->navmeshPathDraw;
    // Without a line renderer the list is empty, giving shown false, length 0 and no end.
    const std::vector<glm::vec3> points = draw.lr ? draw.lr->worldPoints() : std::vector<glm::vec3>{};
    float length = 0;
    // Sums the segments: (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7. Starting at 1 leaves the length
    // at 0 for one point or none.
    for (std::size_t i = 1; i < points.size(); ++i) length += glm::distance(points[i - 1], points[i]);
    nlohmann::json j = {
        {"shown", points.size() >= 2 && draw.lr && draw.lr->enabled()},
        {"pointCount", points.size()},
        {"length", length},
        {"stopped", draw.stopped},
    };
    if (!points.empty()) j["end"] = jsonVec(points.back());
    return j;
}

} // namespace

GETAWAY_REPORT_SECTION("van", vanSection);
GETAWAY_REPORT_SECTION("routeLine", routeLineSection);
