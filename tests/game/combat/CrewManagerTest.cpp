#include <gtest/gtest.h>

#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/services/Timeline.hpp"
#include "game/combat/CrewManager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_AI.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/player/VanController.hpp"
#include "tests/game/combat/CrewWorld.hpp"

namespace {

using crew_test::CrewWorld;
using State = VanController::VanState;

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

// A member runs to the van at 10 a second and, aboard, has his own speed back for when he gets out.
TEST(CrewBoarding, BoardingGivesAMemberHisOwnSpeedBack) {
    CrewWorld w(1, 1);
    GM_AI& ai = *w.member(0).AIcontroller;
    eng::NavMeshAgent& agent = *ai.navMeshAgent;
    ASSERT_FLOAT_EQ(agent.speed, 6) << "his own, set in the scene";
    float running = 0;
    PlayerController::instance->SetOutMansion();
    for (int i = 0; i < 60 * 15 && w.van()._vanState != State::drving; ++i) {
        w.frames();
        if (ai.aIState == GM_AI::AIState::none) running = std::max(running, agent.speed);
    }
    ASSERT_EQ(w.van()._vanState, State::drving);
    EXPECT_FLOAT_EQ(running, 10);
    EXPECT_FLOAT_EQ(agent.speed, 6);
}

// Out of the van a member steps straight toward his place for at most 1 s. Reached, he follows the
// boss (fights, when the boss is fighting) or, dropped to stay there, stands idle; not reached, the
// log says "Did not reached" and the same follows. A place to stay at beyond the step is walked on to
// over the mesh; one that cannot be got to is given up 15 s later.
TEST(CrewBoarding, TheWalkOutOfTheVanReachesThePlaceOrGivesUpAfterItsLimit) {
    using AI = GM_AI::AIState;
    struct Case {
        const char* what;
        glm::vec3 offset;   // of the place from the van
        bool stay, bossFighting;
        float loggedAt;     // seconds after the drop of "Did not reached"; 0: never
        AI then;            // once the place is reached or given up
    };
    for (const Case& c : {Case{"near, to follow", {0.5f, 0, 0}, false, false, 0, AI::followingBoss},
                          Case{"near, the boss fighting", {0.5f, 0, 0}, false, true, 0, AI::fighting},
                          Case{"near, to stay", {0.5f, 0, 0}, true, false, 0, AI::idle},
                          Case{"far, to follow", {0, 0, 20}, false, false, 1, AI::followingBoss},
                          Case{"far, to stay", {0, 0, 20}, true, false, 0, AI::idle},
                          Case{"off the mesh, to stay", {60, 0, 0}, true, false, 16, AI::idle}}) {
        SCOPED_TRACE(c.what);
        CrewWorld w(1, 1);
        GM_Controller& m = w.member(0);
        GM_AI& ai = *m.AIcontroller;
        m.transform().setPosition(w.van().animator->transform().position());
        ASSERT_TRUE(ai.GoToVan(w.van()));
        eng::GameObject* place = w.world->createObject("Place");
        place->transform().setPosition(m.transform().position() + c.offset);
        PlayerController::instance->isEngaging = c.bossFighting;
        ai.doNotFollow = c.stay;
        ai.GetToPos(place->transform());
        const bool near = glm::length(c.offset) < 1;
        if (near) {
            EXPECT_EQ(ai.aIState, c.then) << "in the first step";
            w.frames(2);
        }
        float loggedAt = 0;
        for (int f = 1; f <= 60 * 18 && !near && loggedAt == 0; ++f) {
            w.frames();
            if (w.world->log().contains("Did not reached")) {
                loggedAt = float(f) / 60;
                EXPECT_EQ(ai.aIState, c.then) << "as it gives up";
            }
        }
        EXPECT_NEAR(loggedAt, c.loggedAt, 0.05f);
        if (c.stay) {
            EXPECT_EQ(ai.aIState, c.then);
            const bool reached = c.loggedAt == 0;
            EXPECT_EQ(glm::distance(m.transform().position(), place->transform().position()) < 1, reached);
            EXPECT_EQ(w.world->service<eng::Timeline>().count("crew at place"), reached ? 1u : 0u);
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
