// "units": every gang group of the level (the crew and each site's rivals) with its side and how
// many of its members are alive and dead, and each unit it holds: kind, health, AI state, place and
// whom it fights.
#include <algorithm>

#include "app/GameSession.hpp"
#include "app/report/ReportSection.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_AI.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/objectives/ObjectiveManager.hpp"

static nlohmann::json nameOf(const GM_Controller* unit) {
    return unit ? nlohmann::json(unit->gameObject().name()) : nlohmann::json(nullptr);
}

static nlohmann::json unitEntry(const GM_Controller& u) {
    nlohmann::json j = {
        {"name", u.gameObject().name()},
        {"kind", u.isPlayer ? "boss" : u.isCrew() ? "crew" : "rival"},
        {"active", u.gameObject().activeInHierarchy()},
        {"dead", u.dead},
        {"health", u.health},
        {"maxHealth", u.maxHealth()},
        {"position", jsonVec(u.transform().position())},
    };
    if (u.isBoss) j["isBoss"] = true;
    if (const GM_AI* ai = u.AIcontroller) {
        j["state"] = eng::EnumNames<GM_AI::AIState>::names[std::size_t(ai->aIState)];
        j["target"] = nameOf(ai->engagingTarget);
    }
    return j;
}

static nlohmann::json unitsSection(GameSession& s) {
    const auto groups = s.world().findObjectsOfType<GG_Manager>(true);
    if (groups.empty()) return nullptr;
    nlohmann::json out = nlohmann::json::array();
    for (const GG_Manager* g : groups) {
        nlohmann::json units = nlohmann::json::array();
        bool crew = false;
        int alive = 0;
        // The members under the group's object, and those elsewhere: a crew member riding the van is
        // a child of the van.
        std::vector<const GM_Controller*> members;
        for (const GM_Controller* u : g->gameObject().getComponentsInChildren<GM_Controller>(true)) members.push_back(u);
        for (const GM_Controller* u : g->groupMemebers)
            if (u && std::find(members.begin(), members.end(), u) == members.end()) members.push_back(u);
        for (const GM_Controller* u : members) {
            crew = crew || u->isCrew();
            if (!u->dead && u->gameObject().activeInHierarchy()) ++alive;
            units.push_back(unitEntry(*u));
        }
        out.push_back({
            {"name", g->gameObject().name()},
            {"site", g->site() ? nlohmann::json(g->site()->gameObject().name()) : nlohmann::json(nullptr)},
            {"side", crew ? "crew" : "rival"},
            {"active", g->gameObject().activeInHierarchy()},
            {"alerted", g->groupIsAlerted()},
            {"alive", alive},
            {"dead", g->deathCount()},
            {"units", std::move(units)},
        });
    }
    return out;
}

GETAWAY_REPORT_SECTION("units", unitsSection);
