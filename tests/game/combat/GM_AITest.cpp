// The unit state machine: its distance thresholds, the firing overlay and targets that die or go.
#include <gtest/gtest.h>

#include "tests/game/combat/CombatWorld.hpp"

using combat_test::CombatWorld;
using combat_test::Layout;
using State = GM_AI::AIState;

namespace {

// One rival far from the boss and one crew member `gap` in front of it.
Layout pair(float gap) {
    // At z = 40 the rival is well past the boss's default range of 17.5, so the boss cannot become
    // a target once the crew member is gone. A gap of 7 puts the crew member at z = 47.
    Layout l;
    l.rivals = {{{0, 0, 40}}};
    l.crew = {{{0, 0, 40 + gap}}};
    l.saveFields = R"({"activeSave": {"playerSaveData": {"CurrentCrewNumber": 1}}})";
    return l;
}

} // namespace

// Both limits are strict, so a gap of exactly 7 keeps whichever state the unit was in: 7.01 starts
// a chase, 6.99 ends one.
TEST(GM_AI, FightingAndChasingSwapBeyondAndWithinTheChaseDistance) {
    struct Case { float gap; State from; State to; };
    for (const Case c : {Case{7, State::fighting, State::fighting}, Case{7.01f, State::fighting, State::chasing},
                         Case{7, State::chasing, State::chasing}, Case{6.99f, State::chasing, State::fighting}}) {
        CombatWorld w(pair(c.gap));
        GM_AI& ai = *w.rival(1).AIcontroller;
        // Target and state are set by hand, so the frame tests the change of state alone and not
        // the search.
        ai.engagingTarget.reset(&w.crew(1));
        ai.aIState = c.from;
        w.frames(1);
        EXPECT_EQ(ai.aIState, c.to) << c.gap;
        EXPECT_EQ(ai.engagingTarget.get(), &w.crew(1));
    }
}

TEST(GM_AI, TheCrewFollowsTheBossBeyondTheFollowDistanceAndStandsByWithinIt) {
    struct Case { float at; State from; State to; };
    for (const Case c : {Case{3, State::awaitingOrders, State::awaitingOrders}, Case{3.01f, State::awaitingOrders, State::followingBoss},
                         Case{3, State::followingBoss, State::followingBoss}, Case{2.99f, State::followingBoss, State::awaitingOrders}}) {
        Layout l;
        l.crew = {{{0, 0, c.at}}};
        CombatWorld w(l);
        GM_AI& ai = *w.crew(1).AIcontroller;
        ai.aIState = c.from;
        w.frames(1);
        EXPECT_EQ(ai.aIState, c.to) << c.at;
    }
}

// The layer weight flips once per frame, not by time, so the expected list depends on the state
// being set after the constructor's own frame.
TEST(GM_AI, TheFiringOverlayBlinksEveryFightingFrame) {
    CombatWorld w(pair(3));
    GM_AI& ai = *w.rival(1).AIcontroller;
    ai.engagingTarget.reset(&w.crew(1));
    ai.aIState = State::fighting;
    std::vector<float> weights;
    for (int i = 0; i < 4; ++i) {
        w.frames(1);
        weights.push_back(ai.animator->getLayerWeight(3));
    }
    EXPECT_EQ(weights, (std::vector<float>{1, 0, 1, 0}));
    EXPECT_TRUE(ai.animator->getBool("aggressive"));
}

TEST(GM_AI, ATargetThatDiedOrWasDestroyedMeansANewSearchAndNoShot) {
    for (bool destroyed : {false, true}) {
        CombatWorld w(pair(3));
        GM_AI& ai = *w.rival(1).AIcontroller;
        ai.engagingTarget.reset(&w.crew(1));
        ai.aIState = State::fighting;
        w.frames(2);
        // Taken after two fighting frames; if it stays equal later, the weapon's countdown was not
        // touched.
        const float countdown = w.rival(1).weaponController->fireRateTimer;
        w.crew(1).GetShot(100, false);
        if (destroyed) w.world->destroyNow(&w.crew(1).gameObject());
        // The first pass already clears the target, so the chasing pass starts with none and must
        // end idle as well.
        for (State s : {State::fighting, State::chasing}) {
            ai.aIState = s;
            w.frames(1);
            // Nobody is left in reach but the boss, 40 away: the rival stands idle without firing.
            EXPECT_EQ(ai.aIState, State::idle) << destroyed;
            EXPECT_EQ(ai.engagingTarget.get(), nullptr);
            EXPECT_EQ(w.rival(1).weaponController->fireRateTimer, countdown);
        }
    }
}

TEST(GM_AI, AnIdleUnitStandsStillAndDropsItsAim) {
    CombatWorld w(pair(3));
    GM_AI& ai = *w.rival(1).AIcontroller;
    // Raised by hand first, otherwise the checks could pass without the idle frame resetting
    // anything.
    ai.animator->setBool("aggressive", true);
    ai.animator->setBool("run", true);
    ai.animator->setLayerWeight(3, 1);
    w.frames(1);
    EXPECT_FALSE(ai.animator->getBool("aggressive"));
    EXPECT_FALSE(ai.animator->getBool("run"));
    EXPECT_EQ(ai.animator->getLayerWeight(3), 0);
}
