// The boss's fight, his guidance arrow, and the level's win and loss.
#include <gtest/gtest.h>

#include "tests/game/combat/CombatWorld.hpp"
#include "tests/game/combat/CrewWorld.hpp"

using combat_test::CombatWorld;
using combat_test::Layout;

// The reach is the smaller of half the boss's range and ten units, and a rival exactly at half the
// range is out. FindClosestTarget also acts on the rival it returns, so calling it is more than a
// query.
TEST(BossCombat, TheBossPicksTheNearestRivalWithinHalfHisRangeAndTenUnits) {
    struct Case { std::vector<float> rivalsAt; float range; int picked; };   // picked: rival number, 0 none
    // Half of 18 is 9, so a rival at 9 is missed, while 18.2 gives 9.1 and takes him. At 11 the
    // half range of 20 would do, but the ten-unit limit refuses him. Two rivals at 6 tie and the
    // first keeps the place; with 8 and 5 inside 8.75 the nearer, second one wins.
    for (const Case& c : {Case{{9}, 18, 0}, Case{{9}, 18.2f, 1}, Case{{11}, 40, 0}, Case{{6, 6}, 17.5f, 1},
                          Case{{8, 5}, 17.5f, 2}}) {
        Layout l;
        for (float z : c.rivalsAt) l.rivals.push_back({{0, 0, z}});
        l.bossRange = c.range;
        CombatWorld w(l);
        GM_Controller* got = w.boss().FindClosestTarget();
        EXPECT_EQ(got, c.picked ? &w.rival(c.picked) : nullptr) << c.rivalsAt[0] << " " << c.range;
        if (got) {
            EXPECT_EQ(got->AIcontroller->engagingTarget.get(), &w.bossUnit()) << "the chosen rival fights back";
        }
    }
}

// Being picked gives a rival the boss as target only if he has none, so a rival already busy with
// a crew member is not pulled off him.
TEST(BossCombat, ARivalThatFightsSomeoneKeepsItsTargetAndCantFightStopsThePick) {
    Layout l;
    l.rivals = {{{0, 0, 5}}};
    l.crew = {{{0, 0, 8}}};
    CombatWorld w(l);
    w.rival(1).AIcontroller->engagingTarget.reset(&w.crew(1));
    EXPECT_EQ(w.boss().FindClosestTarget(), &w.rival(1));
    EXPECT_EQ(w.rival(1).AIcontroller->engagingTarget.get(), &w.crew(1));
    // The rival still stands 5 away, within the reach that found him a moment ago, so the flag
    // alone turns the result to null.
    w.boss().cantFight = true;
    EXPECT_EQ(w.boss().FindClosestTarget(), nullptr);
}

TEST(BossCombat, TheEngagedStepAimsFiresAndBlinksTheShootingLayer) {
    Layout l;
    l.rivals = {{{2, 0, 5}}};
    // Enough health for the rival to survive the first shot, so the fight does not end by his
    // death before the later checks.
    l.rivalHealth = 1000;
    CombatWorld w(l);
    std::vector<float> weights;
    for (int i = 0; i < 4; ++i) {
        // Each frame lasts exactly one fixed step, so each recorded weight belongs to a single
        // engaged step and the alternation can be seen.
        w.world->frame(eng::Time::kFixedStep);
        weights.push_back(w.boss().animator->getLayerWeight(3));
    }
    EXPECT_EQ(weights, (std::vector<float>{1, 0, 1, 0}));
    EXPECT_TRUE(w.boss().isEngaging);
    EXPECT_TRUE(w.boss().animator->getBool("aggressive"));
    EXPECT_EQ(w.boss()._target.get(), &w.rival(1));
    const glm::vec3 facing = w.boss().characterHolder->forward();
    // The rival stands at x 2, z 5 from the boss, so comparing the ratio x/z with 2/5 checks the
    // heading without normalising either vector.
    EXPECT_NEAR(facing.x / facing.z, 2.0f / 5.0f, 1e-3f);
    w.world->frame(eng::Time::kFixedStep * 4);   // 7 steps of 0.02 s: the first shot
    EXPECT_LT(w.rival(1).health, 1000);
    // Out of reach: the fight ends, the pose drops 3 s later.
    w.rival(1).transform().setPosition({0, 0, 30});
    w.world->frame(eng::Time::kFixedStep);
    EXPECT_FALSE(w.boss().isEngaging);
    // The pose must outlast the fight: after 120 frames, about 2 s, it still holds, and the 62
    // frames that follow carry the time just past 3 s.
    for (int i = 0; i < 2 * 60; ++i) w.frames(1);
    EXPECT_TRUE(w.boss().animator->getBool("aggressive"));
    for (int i = 0; i < 62; ++i) w.frames(1);
    EXPECT_FALSE(w.boss().animator->getBool("aggressive"));
}

// The first step of a fight calls the crew to it: each member, whatever he was doing, picks the rival
// nearest the boss and fights. While the fight goes on the crew is not called again.
TEST(BossCombat, AFightBeginningCallsTheCrewToItOnce) {
    using AI = GM_AI::AIState;
    crew_test::CrewWorld w(3, 3, {{{0, 0, 2}}});
    GM_Controller& rival = *w.world->findObject("Site")->find("Gang/Rival 1")->getComponent<GM_Controller>();
    // Three different starting states, one per member, show that the call overrides waiting,
    // following and idling alike.
    const AI before[] = {AI::awaitingOrders, AI::followingBoss, AI::idle};
    for (int i = 0; i < 3; ++i) w.member(i).AIcontroller->aIState = before[i];
    // Stops at the first engaged frame, so the states below are those right after the fight began;
    // the limit of five keeps a fight that never starts from hanging the test.
    for (int i = 0; i < 5 && !w.boss().isEngaging; ++i) w.frames();
    ASSERT_TRUE(w.boss().isEngaging);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.member(i).AIcontroller->aIState, AI::fighting) << i;
        EXPECT_EQ(w.member(i).AIcontroller->engagingTarget.get(), &rival) << i;
    }
    // One member is taken out of the fight by hand. A call repeated on later steps would set him
    // fighting again, which the last check would catch.
    GM_AI& standing = *w.member(0).AIcontroller;
    standing.aIState = AI::awaitingOrders;
    standing.engagingTarget.reset();
    w.frames(3);
    // Without the fight still running, the check below would pass for the wrong reason.
    ASSERT_TRUE(w.boss().isEngaging);
    EXPECT_NE(standing.aIState, AI::fighting);
}

// The limit is strict: at exactly 4.5 the arrow stays hidden, at 4.6 it shows.
TEST(BossCombat, TheArrowShowsOnlyFartherThanFourAndAHalfFromItsGoal) {
    for (const float at : {4.5f, 4.6f}) {
        Layout l;
        l.rivals = {{{0, 0, 40}}};
        CombatWorld w(l);
        eng::GameObject* goal = w.world->createObject("Goal");
        goal->transform().setPosition({at, 0, 0});
        eng::GameObject* arrow = w.world->createObject("Arrow", &w.boss().gameObject());
        eng::GameObject* semi = w.world->createObject("SemiArrow", &w.boss().gameObject());
        w.boss().arrow.reset(arrow);
        w.boss().SemiArrow.reset(semi);
        w.boss().arrowTarget.reset(&goal->transform());
        w.world->frame(eng::Time::kFixedStep);
        EXPECT_EQ(arrow->activeSelf(), at > 4.5f) << at;
        if (at > 4.5f) {
            // Flat on the ground, turned by the heading toward the goal (90 degrees here); the
            // shipped arrow's tip lies along its local -y, which then points at the goal.
            const glm::quat expected = eng::Transform::fromEuler({-90, 0, 90});
            // A quaternion and its negative are the same rotation, so the absolute value of the
            // dot product is compared with 1.
            EXPECT_NEAR(std::abs(glm::dot(arrow->transform().localRotation(), expected)), 1, 1e-4f);
            const glm::vec3 tip = -arrow->transform().up();
            EXPECT_NEAR(tip.x, 1, 1e-3f);
        }
        // Clearing the flag hides the arrow even at 4.6, where the distance alone would show it.
        w.boss().showArrow = false;
        w.world->frame(eng::Time::kFixedStep);
        EXPECT_FALSE(arrow->activeSelf());
    }
}

TEST(BossCombat, ARobbedShopPaysItsCash) {
    CombatWorld w(Layout{});
    w.gm().currency = 100.5f;
    w.boss().ShopRobbed(250);
    EXPECT_FLOAT_EQ(w.gm().currency, 350.5f);
}

// After the last town (finalLevelNo, the number of towns) play starts over at the first.
TEST(BossCombat, BeatingTheLastSitesGangWinsTheLevel) {
    // The level number goes up by one unless it equals the number of towns, when it returns to 1.
    // Level 4 therefore leads to 1 of four towns but to 5 of five.
    struct Case { int levelNo, towns, after; };
    for (const Case c : {Case{1, 4, 2}, Case{4, 4, 1}, Case{4, 5, 5}, Case{5, 5, 1}}) {
        SCOPED_TRACE("level " + std::to_string(c.levelNo) + " of " + std::to_string(c.towns));
        Layout l;
        l.rivals = {{{0, 0, 5}}, {{1, 0, 5}}};
        l.gameFields = R"({"levelNo": )" + std::to_string(c.levelNo) + R"(, "finalLevelNo": )" + std::to_string(c.towns) + "}";
        // The save starts at objective 3, so the 0 read back later shows that winning resets the
        // progress.
        l.saveFields = R"({"activeSave": {"playerSaveData": {"objectiveCompleted": 0, "objectiveNumber": 3}}})";
        CombatWorld w(l);
        w.rival(1).GetShot(100, true);
        // One rival of the gang is still alive, so the first death must not win the level.
        EXPECT_FALSE(w.gm().hasWon);
        w.rival(2).GetShot(100, true);
        EXPECT_TRUE(w.gm().hasWon);
        EXPECT_EQ(w.gm().playingState, GameManager::PlayingState::Winning);
        EXPECT_FALSE(w.gm().hasLoadedLevel);
        EXPECT_EQ(w.gm().levelNo, c.after);
        EXPECT_TRUE(MainCanvas::instance->winningPanel->activeSelf());
        EXPECT_FALSE(w.bossUnit().healthBar->gameObject().activeSelf());
        EXPECT_TRUE(w.ai().AllObjectives.empty());
        std::string error;
        // The save is read back from disk, so the new level number is checked as stored and not
        // only in memory.
        const SaveData saved = SaveData::fromXml(state_test::readBytes(w.dir.path() / "test.save"), error).value();
        EXPECT_EQ(saved.playerSaveData.levelNo, c.after);
        EXPECT_EQ(saved.playerSaveData.objectiveNumber, 0);
        EXPECT_EQ(w.events.back().name, c.levelNo == c.towns ? "game_ended" : "level_completed");
        const auto t = w.timeline().toJson();
        EXPECT_EQ(t[t.size() - 2]["event"], "gang wiped");
        EXPECT_EQ(t.back()["event"], "level won");
        // The timeline names the level just won, although levelNo has already moved on to the next
        // one.
        EXPECT_EQ(t.back()["level"], c.levelNo);
        // Half a second later the boss stops where he stands.
        w.frames(31);
        // The line StopPlayer writes to the log, which serves here as the sign that it ran.
        EXPECT_TRUE(w.logged("Stoped"));
    }
}

TEST(BossCombat, TheBossesDeathLosesTheLevel) {
    Layout l;
    l.rivals = {{{0, 0, 5}}, {{1, 0, 5}}};
    l.crew = {{{1, 0, 0}}};
    l.saveFields = R"({"activeSave": {"playerSaveData": {"CurrentCrewNumber": 1}}})";
    CombatWorld w(l);
    // Put into a fight first, so that finding him idle after the boss's death is a real change of
    // state.
    w.rival(1).AIcontroller->aIState = GM_AI::AIState::fighting;
    w.bossUnit().GetShot(100, false);
    EXPECT_TRUE(w.boss().isDead);
    EXPECT_TRUE(w.gm().hasLost);
    EXPECT_EQ(w.gm().playingState, GameManager::PlayingState::Losing);
    EXPECT_FALSE(w.gm().gameInputEnabled);
    EXPECT_TRUE(w.boss().Rb->isKinematic);
    EXPECT_TRUE(MainCanvas::instance->losingPanel->activeSelf());
    EXPECT_EQ(w.rival(1).AIcontroller->aIState, GM_AI::AIState::idle);
    EXPECT_FALSE(w.crew(1).healthBar->gameObject().activeSelf());
    EXPECT_EQ(w.events.back().name, "level_failed");
    EXPECT_EQ(w.timeline().toJson().back()["event"], "level lost");
    // A dead boss is nobody's target: the rivals find no one else in reach and stay idle.
    EXPECT_EQ(w.ai().FindClosestTarget_Crew(&w.rival(2)), &w.crew(1));
    w.crew(1).GetShot(100, false);
    // With the crew member dead too, only the boss is left, about 5.1 from this rival, so null
    // shows that a dead boss is passed over.
    EXPECT_EQ(w.ai().FindClosestTarget_Crew(&w.rival(2)), nullptr);
}

TEST(BossCombat, TheTestingKeyWWinsTheLevel) {
    Layout l;
    // At 40 the rival is far outside the ten-unit reach and stays alive, so the win can come only
    // from the key.
    l.rivals = {{{0, 0, 40}}};
    l.gameFields = R"({"isTesting": true})";
    CombatWorld w(l);
    w.world->service<eng::Input>().keyDown("W");
    w.frames(1);
    EXPECT_TRUE(w.gm().hasWon);
    EXPECT_EQ(w.timeline().count("level won"), 1u);
}
