#include <gtest/gtest.h>

#include "engine/navigation/NavMesh.hpp"
#include "engine/services/Timeline.hpp"
#include "game/combat/CrewManager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_AI.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/player/VanController.hpp"
#include "tests/game/combat/CombatWorld.hpp"
#include "tests/game/player/VanWorld.hpp"

namespace {

using combat_test::Layout;
using State = VanController::VanState;

// The fight's arena with the van 8 up the street, the ground under everyone and a roster of `roster`
// members standing behind the boss, `hired` of them hired; each member walks on a navigation agent.
struct CrewWorld {
    state_test::TempDir dir;
    std::unique_ptr<eng::World> world;

    CrewWorld(int roster, int hired) {
        Layout l;
        for (int i = 0; i < roster; ++i) l.crew.push_back({{-3.0f + 1.5f * float(i), 0, -4}});
        l.saveFields = nlohmann::json{{"activeSave", {{"playerSaveData", {{"CurrentCrewNumber", hired}}}}}}.dump();
        nlohmann::json objects = combat_test::arena(l);
        for (auto& o : objects)
            if (o["name"] == "Crew")
                for (auto& member : o["children"]) {
                    // The model rides hidden in the van; the member's own object stays active.
                    const std::string path = "Crew/" + member["name"].get<std::string>();
                    auto& components = member["components"];
                    for (std::size_t c = 0; c < components.size(); ++c)
                        if (components[c]["type"] == "Animator") components.erase(c--);
                    components.push_back({{"type", "NavMeshAgent"}, {"fields", {{"speed", 6}}}});
                    components[1]["fields"]["navMeshAgent"] = {{"ref", path}};
                    components[1]["fields"]["animator"] = {{"ref", path + "/Model"}};
                    member["children"] = {{{"name", "Model"}, {"components", {{{"type", "Animator"}}}}}};
                }
        objects.push_back(van_test::groundObject());
        objects.push_back(van_test::vanObject());
        objects.push_back(boss_test::rigObject());
        const std::string scene = state_test::stateScene("{}", l.saveFields, objects.dump());
        auto content = eng::Content::fromFiles({{"project.json", R"({"tags": ["Untagged", "MainCamera"]})"},
                                                {"scenes/Crew.json", scene},
                                                {"templates/HealthBar.json", combat_test::shippedTemplate("HealthBar")}});
        world = std::make_unique<eng::World>(eng::WorldConfig{1, content});
        world->service<eng::Storage>().setDataDir(dir.path());
        world->loadSceneNow("Crew");
        world->service<eng::NavMesh>().build();
        frames(1);
        GameManager::instance->hasLoadedLevel = true;
        GameManager::instance->gameInputEnabled = true;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
    }
    VanController& van() const { return *VanController::instance; }
    CrewManager& roster() const { return *CrewManager::instance; }
    GG_Manager& group() const { return *roster().playerGang; }
    GM_Controller& member(int i) const { return *roster().AllPlayerCrew[std::size_t(i)]; }
    int saved() const { return SaveManager::instance->activeSave.playerSaveData.CurrentCrewNumber; }
    // Out of the mansion door: the boss walks to the van and boards, then the crew runs in.
    void boardEveryone() {
        PlayerController::instance->SetOutMansion();
        for (int i = 0; i < 60 * 15 && van()._vanState != State::drving; ++i) frames();
    }
};

// A crew of none, one and the roster's whole four boards: each member once in the group, all inside
// the van, the van driving, "crew aboard" once. Let out at two places to stay at (as at the
// mansion), the third and fourth member go to the second place.
TEST(CrewBoarding, NoneOneAndAllBoardAndGetOutAtTheirPlaces) {
    for (int hired : {0, 1, 4}) {
        SCOPED_TRACE(hired);
        CrewWorld w(hired == 0 ? 0 : 4, std::max(hired, 1));   // the save counts at least one: none is an empty roster
        ASSERT_EQ(int(w.group().groupMemebers.size()), hired) << "listed once, though the roster and the van both collect";
        w.boardEveryone();
        ASSERT_EQ(w.van()._vanState, State::drving);
        for (const auto& m : w.group().groupMemebers) EXPECT_EQ(m->gameObject().parent(), &w.van().gameObject());
        EXPECT_EQ(w.world->service<eng::Timeline>().count("crew aboard"), 1u);
        EXPECT_FALSE(w.van().doorHasOpend);

        PlayerController::instance->GetOutOfVan();
        const std::vector<eng::Ref<eng::Transform>> places = w.van().pos;
        w.van().DropAllCrew(&places);
        EXPECT_EQ(w.world->service<eng::Timeline>().count("crew out"), 1u);
        // The closest each member came to its place while walking out.
        std::vector<float> closest(std::size_t(hired), 1e9f);
        for (int f = 0; f < 90; ++f) {
            w.frames();
            for (int i = 0; i < hired; ++i) {
                const eng::Transform* place = VanController::placeFor(places, std::size_t(i));
                closest[std::size_t(i)] = std::min(closest[std::size_t(i)], glm::distance(w.member(i).transform().position(), place->position()));
            }
        }
        EXPECT_FALSE(w.world->log().contains("Did not reached"));
        for (int i = 0; i < hired; ++i) {
            EXPECT_EQ(VanController::placeFor(places, std::size_t(i)), places[std::size_t(std::min(i, 1))].get());
            EXPECT_LT(closest[std::size_t(i)], 1.0f) << "member " << i;
            EXPECT_TRUE(w.member(i).AIcontroller->doNotFollow);
            EXPECT_NE(w.member(i).gameObject().parent(), &w.van().gameObject());
        }
    }
}

TEST(CrewBoarding, APlaceListReusesItsLastPlaceAndAnEmptyOneGivesNone) {
    CrewWorld w(1, 1);
    const auto& two = w.van().pos;
    EXPECT_EQ(VanController::placeFor(two, 0), two[0].get());
    EXPECT_EQ(VanController::placeFor(two, 1), two[1].get());
    EXPECT_EQ(VanController::placeFor(two, 5), two[1].get());
    EXPECT_EQ(VanController::placeFor({}, 0), nullptr);
}

// After the second of three members died, hiring brings him back instead of adding the third member
// again; a saved count beyond the roster activates the roster and hires nobody.
TEST(CrewRoster, HiringRevivesTheFirstMemberNotWithTheCrew) {
  {
    CrewWorld w(4, 3);
    w.member(1).GetShot(1000, false);
    w.frames(60 * 6);
    ASSERT_FALSE(w.member(1).gameObject().activeSelf());
    ASSERT_EQ(w.saved(), 2);
    ASSERT_EQ(w.group().groupMemebers.size(), 2u);

    w.roster().CreateNewCrew();
    EXPECT_TRUE(w.member(1).gameObject().activeSelf());
    EXPECT_FALSE(w.member(1).dead);
    EXPECT_FALSE(w.member(3).gameObject().activeSelf());
    EXPECT_EQ(w.group().groupMemebers.size(), 3u);
    EXPECT_EQ(w.saved(), 3);
  }
    CrewWorld big(2, 9);
    EXPECT_EQ(big.group().groupMemebers.size(), 2u);
    const float money = GameManager::instance->currency;
    big.roster().CreateNewCrew();
    EXPECT_EQ(big.group().groupMemebers.size(), 2u);
    EXPECT_EQ(big.saved(), 9);
    EXPECT_FLOAT_EQ(GameManager::instance->currency, money);
}

// A member hired again within 5 s of his death is with the crew for good: the removal scheduled for
// that death passes him by. If he dies again, he goes 5 s after the new death, not sooner.
TEST(CrewRoster, AMemberHiredSoonAfterHisDeathIsNotSwitchedOffByIt) {
    CrewWorld w(3, 2);
    GM_Controller& m = w.member(1);
    m.GetShot(1000, false);
    w.frames(60 * 2);
    w.roster().CreateNewCrew();
    ASSERT_FALSE(m.dead);
    w.frames(60 * 4);
    EXPECT_TRUE(m.gameObject().activeSelf()) << "switched off by the earlier death";
    EXPECT_EQ(w.group().groupMemebers.size(), 2u);

    m.GetShot(1000, false);
    w.frames(60 * 5 - 2);
    EXPECT_TRUE(m.gameObject().activeSelf()) << "removed before 5 s";
    w.frames(3);
    EXPECT_FALSE(m.gameObject().activeSelf());
}

} // namespace
