// Target selection and the level's list of robbery sites.
#include <gtest/gtest.h>

#include <random>

#include "tests/game/combat/CombatWorld.hpp"

using combat_test::CombatWorld;
using combat_test::Layout;

TEST(AI_Manager, ARivalPicksTheBossWhenHeIsNearerThanTheCrewAndTheCrewOnATie) {
    struct Case { float crewAt; float bossAt; const char* picked; };
    for (const Case c : {Case{3, 2, "Boss"}, Case{2, 2, "Crew 1"}, Case{2, 3, "Crew 1"}, Case{17.6f, 17.6f, nullptr}}) {
        Layout l;
        l.rivals = {{{0, 0, c.bossAt}}};
        l.crew = {{{c.crewAt, 0, c.bossAt}}};   // the crew member stands beside the rival, crewAt from it
        l.saveFields = R"({"activeSave": {"playerSaveData": {"CurrentCrewNumber": 1}}})";
        CombatWorld w(l);
        w.frames(1);
        GM_Controller* got = w.ai().FindClosestTarget_Crew(&w.rival(1));
        if (!c.picked) {
            EXPECT_EQ(got, nullptr);
            EXPECT_TRUE(w.logged("17.6 17.5 remaind idle Rival 1")) << w.world->log().lines().back();
            EXPECT_EQ(w.rival(1).AIcontroller->aIState, GM_AI::AIState::idle);
            continue;
        }
        ASSERT_NE(got, nullptr) << c.crewAt;
        EXPECT_EQ(got->gameObject().name(), c.picked) << c.crewAt << " " << c.bossAt;
    }
}

TEST(AI_Manager, ACrewMemberFightsTheRivalNearestTheBossWithinHisReach) {
    Layout l;
    l.rivals = {{{0, 0, 12}}, {{0, 0, 9}}, {{0, 0, -9}}};
    l.crew = {{{0, 0, 11}}};
    l.bossRange = 10;
    l.saveFields = R"({"activeSave": {"playerSaveData": {"CurrentCrewNumber": 1}}})";
    CombatWorld w(l);
    w.frames(1);
    // Rivals 2 and 3 are both 9 from the boss: the earlier one in the group wins the tie, even though
    // rival 1 is nearest to the crew member himself.
    EXPECT_EQ(w.ai().FindClosestTarget_Crew(&w.crew(1)), &w.rival(2));
    EXPECT_EQ(w.rival(2).AIcontroller->engagingTarget.get(), &w.crew(1));
    w.rival(2).GetShot(100, false);   // alerts the gang too: everyone turns on crew 1
    w.frames(1);
    w.rival(3).AIcontroller->engagingTarget.reset(&w.rival(1));   // already busy: keeps its target
    EXPECT_EQ(w.ai().FindClosestTarget_Crew(&w.crew(1)), &w.rival(3));
    EXPECT_EQ(w.rival(3).AIcontroller->engagingTarget.get(), &w.rival(1));
    w.rival(3).GetShot(100, false);
    w.frames(1);
    w.world->log().clear();
    EXPECT_EQ(w.ai().FindClosestTarget_Crew(&w.crew(1)), nullptr);   // rival 1 is 12 away, out of reach
    EXPECT_TRUE(w.logged("remaind idle Crew 1"));
    w.rival(1).GetShot(100, false);   // the site is done; no group is left
    w.world->log().clear();
    EXPECT_EQ(w.ai().FindClosestTarget_Crew(&w.crew(1)), nullptr);
    EXPECT_TRUE(w.world->log().lines().empty());
    EXPECT_EQ(w.crew(1).AIcontroller->aIState, GM_AI::AIState::idle);
}

// The search looks only at the cells a reach covers; it must pick exactly what a scan of every
// candidate in list order picks.
TEST(AI_Manager, TheGridPicksWhatAScanOfEveryCandidatePicks) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> spread(-40, 40), range(5, 25);
    Layout l;
    for (int i = 0; i < 60; ++i) l.rivals.push_back({{spread(gen), 0, spread(gen)}});
    for (int i = 0; i < 40; ++i) l.crew.push_back({{std::round(spread(gen)), 0, std::round(spread(gen))}});
    l.bossRange = 20;
    l.saveFields = R"({"activeSave": {"playerSaveData": {"CurrentCrewNumber": 40}}})";
    CombatWorld w(l);
    w.frames(1);
    for (const auto& m : w.crewGroup().groupMemebers) m->weaponController->weaponRange = std::round(range(gen));
    w.frames(1);
    const glm::vec3 boss = w.boss().transform().position();
    int picked = 0;
    for (int i = 1; i <= 60; ++i) {
        GM_Controller& r = w.rival(i);
        GM_Controller* expected = nullptr;
        float best = 100;
        for (const auto& c : w.crewGroup().groupMemebers) {
            const float d = glm::length(c->transform().position() - r.transform().position());
            if (d < best && d < c->weaponController->weaponRange) expected = c, best = d;
        }
        const float toBoss = glm::length(boss - r.transform().position());
        if (toBoss < best && toBoss < 20) expected = &w.bossUnit();
        EXPECT_EQ(w.ai().FindClosestTarget_Crew(&r), expected) << i;
        picked += expected != nullptr;
    }
    EXPECT_GT(picked, 20);   // the layout exercises both outcomes
    EXPECT_LT(picked, 60);
}

namespace {

// Five sites in play order, each with its gang (one rival), its parking spot and its shop spot.
std::string fiveSites(int completed) {
    nlohmann::json objects = nlohmann::json::array();
    nlohmann::json sites = nlohmann::json::array();
    for (int i = 1; i <= 5; ++i) {
        const std::string s = "Site " + std::to_string(i);
        objects.push_back({{"name", s},
                           {"components", {{{"type", "ObjectiveManager"}, {"fields", {{"gG_Manager", {{"ref", s + "/Gang"}}},
                                                                                       {"CarPlacement", {{"ref", s + "/Car"}}},
                                                                                       {"ShopePlacement", {{"ref", s + "/Shop"}}}}}}}},
                           {"children", {{{"name", "Gang"}, {"components", {{{"type", "GG_Manager"}}}},
                                          {"children", {{{"name", "Rival"}, {"components", {{{"type", "GM_Controller"}}}}}}}},
                                         {{"name", "Car"}, {"components", {{{"type", "Placement"}}}}}, {{"name", "Shop"}, {"components", {{{"type", "Placement"}}}}}}}});
        sites.push_back({{"ref", s}});
    }
    objects.push_back({{"name", "AI"}, {"components", {{{"type", "AI_Manager"}, {"fields", {{"AllObjectives", sites}}}}}}});
    return state_test::stateScene("{}", R"({"activeSave": {"playerSaveData": {"objectiveCompleted": )" + std::to_string(completed) + "}}}",
                                  objects.dump());
}

} // namespace

TEST(AI_Manager, SitesFinishedInEarlierRunsAreDroppedAndOnlyTheCurrentParkingShows) {
    struct Case { int completed; std::vector<std::string> left; };
    for (const Case& c : {Case{0, {"Site 1", "Site 2", "Site 3", "Site 4", "Site 5"}}, Case{2, {"Site 3", "Site 4", "Site 5"}},
                          // At or past the last site: the last one stays, so there is still a current site.
                          Case{5, {"Site 5"}}, Case{9, {"Site 5"}}}) {
        state_test::StateWorld w(fiveSites(c.completed));
        w.frames(6);   // past the 0.05 s wait
        const AI_Manager& ai = *AI_Manager::instance;
        std::vector<std::string> left;
        for (const auto& s : ai.AllObjectives) left.push_back(s->gameObject().name());
        EXPECT_EQ(left, c.left) << c.completed;
        ASSERT_EQ(ai.AllGangGroups.size(), left.size());
        for (std::size_t i = 0; i < left.size(); ++i) {
            const ObjectiveManager& site = *ai.AllObjectives[i];
            EXPECT_EQ(ai.AllGangGroups[i].get(), site.gG_Manager.get());
            EXPECT_EQ(site.CarPlacement->gameObject().activeSelf(), i == 0) << left[i];
            EXPECT_EQ(site.gG_Manager->gameObject().activeSelf(), i == 0) << left[i];
            EXPECT_FALSE(site.ShopePlacement->gameObject().activeSelf());
        }
        EXPECT_EQ(ai.AllGangGroups.front()->groupMemebers.size(), 1u);
    }
}
