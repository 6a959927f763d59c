// Placements: the tag filter of their trigger, and what each type does on entry, while it stays,
// and on leaving or cancelling.
#include <gtest/gtest.h>

#include "tests/game/combat/CombatWorld.hpp"
#include "tests/game/objectives/ObjectivesWorld.hpp"

using objectives_test::ObjectivesWorld;

// An empty list with the limit on lets everybody through, but a list holding just a blank entry is
// not empty: the blank matches nobody and Walker is stopped. A blank beside "Enemy" does no harm,
// and with the limit off the list is not consulted. The filter is checked on leaving as well as on
// entry.
TEST(Trigger, TheTagLimitLetsThroughOnlyTheAllowedTags) {
    struct Case { bool limit; std::vector<std::string> tags; const char* who; bool passes; };
    for (const Case& c : {Case{true, {"Player"}, "Walker", true}, Case{true, {"Player"}, "Stranger", false},
                          Case{true, {}, "Stranger", true}, Case{true, {""}, "Walker", false},
                          Case{true, {"", "Enemy"}, "Stranger", true}, Case{false, {""}, "Stranger", true}}) {
        ObjectivesWorld w;
        Trigger& t = w.on<Trigger>("Site/Car");
        t._useTagsLimit = c.limit;
        t._allowedTags = c.tags;
        int entered = 0, left = 0;
        t.addEnterListener([&](eng::GameObject*) { ++entered; });
        t.addExitListener([&](eng::GameObject*) { ++left; });
        t.OnEnter(&w.object(c.who));
        t.OnExit(&w.object(c.who));
        EXPECT_EQ(entered, c.passes ? 1 : 0) << c.who << " " << c.tags.size();
        EXPECT_EQ(left, c.passes ? 1 : 0) << c.who;
    }
}

// The car spot has its delay on with length 0, which would complete a stay at once; here the type
// decides, so the entry is just stored. The call goes through the Trigger, so its tag filter and
// its link to the placement are exercised too.
TEST(Placement, TriggerTypeOnlyRecordsTheObjectAndCompletesNothing) {
    ObjectivesWorld w;
    w.on<Trigger>("Site/Car").OnEnter(w.walker());
    EXPECT_EQ(w.car().stored.get(), w.walker());
    EXPECT_FALSE(w.car().delayRunning());
    w.frames(10);
    EXPECT_FALSE(w.site().shopIsRobbed);
    EXPECT_TRUE(w.object("Site/Car").activeSelf());
    EXPECT_EQ(w.count("placement entered"), 1u);
}

// Calls the placement directly, past the trigger, so it is the placement's own shown state that
// turns the entry away.
TEST(Placement, AHiddenPlacementIgnoresEntries) {
    ObjectivesWorld w;
    w.shop().HideElement();
    w.shop().OnPlayerEnter(w.walker());
    EXPECT_EQ(w.shop().stored.get(), nullptr);
    EXPECT_FALSE(w.shop().delayRunning());
    EXPECT_TRUE(w.gm().gameInputEnabled);
}

// Two separate reasons for no delay: the first pass has it switched off, the second has a 1 s
// delay but a shop already marked as robbed.
TEST(Placement, StayWithoutDelayOrOnARobbedShopRecordsAndLeavesTheInputOn) {
    for (const bool robbed : {false, true}) {
        ObjectivesWorld w(robbed ? 1.0f : -1.0f);   // a negative delay here means _useDelay off
        w.site().shopIsRobbed = robbed;
        w.shop().OnPlayerEnter(w.walker());
        EXPECT_EQ(w.shop().stored.get(), w.walker());
        EXPECT_FALSE(w.shop().delayRunning());
        EXPECT_TRUE(w.gm().gameInputEnabled);
        // 90 frames are 1.5 s, longer than the 1 s delay, so one that had started unnoticed would
        // have raised the count by now.
        w.frames(90);
        EXPECT_EQ(w.sm().activeSave.playerSaveData.objectiveCompleted, 0);
    }
}

TEST(Placement, StayRunsItsDelayWithTheBarThenRobsTheShopOnce) {
    ObjectivesWorld w(1);
    w.settle();
    // Read once the chain has loaded, because the reward is checked below as a difference from
    // this amount.
    const float moneyBefore = w.gm().currency;
    w.shop().OnPlayerEnter(w.walker());
    EXPECT_FALSE(w.gm().gameInputEnabled);
    EXPECT_TRUE(w.shop().delayRunning());
    // Half of the 1 s delay: the fill is near 0.5, and the label cuts 0.5 down to 0.
    w.frames(30);
    EXPECT_GT(w.fill().fillAmount, 0.4f);
    EXPECT_LT(w.fill().fillAmount, 0.6f);
    EXPECT_EQ(w.barText(), "0 of 1");
    // A second entry while the delay runs must not start a second delay (it would pay twice).
    w.shop().OnPlayerEnter(w.walker());
    // Makes 70 frames since the first entry, about 1.17 s, so the first delay has run out.
    w.frames(40);
    EXPECT_TRUE(w.site().shopIsRobbed);
    EXPECT_FALSE(w.object("Site/Shop").activeSelf());
    EXPECT_TRUE(w.gm().gameInputEnabled);
    EXPECT_EQ(w.sm().activeSave.playerSaveData.objectiveCompleted, 1);
    EXPECT_EQ(w.savedRecord().playerSaveData.objectiveCompleted, 1);
    EXPECT_EQ(w.count("shop robbed"), 1u);
    EXPECT_EQ(w.count("delay completed"), 1u);
    // The shop's report completed the current RobShop objective: its reward, once.
    EXPECT_FLOAT_EQ(w.gm().currency, moneyBefore + 100);
    EXPECT_EQ(w.count("objective completed"), 1u);
}

// The save counts the shops robbed in the level, and the next start skips that many sites: a second
// robbery must count two.
TEST(Placement, EachRobberyCountsOneMoreShopInTheSave) {
    for (const int before : {0, 1, 2}) {
        const std::string save = nlohmann::json{{"activeSave", {{"playerSaveData", {{"objectiveCompleted", before}}}}}}.dump();
        ObjectivesWorld w(0, {{"Rob the shop", 100, "RobShop"}}, save);
        w.settle();
        w.shop().OnPlayerEnter(w.walker());
        ASSERT_TRUE(w.site().shopIsRobbed);
        EXPECT_EQ(w.sm().activeSave.playerSaveData.objectiveCompleted, before + 1) << "from " << before;
        EXPECT_EQ(w.savedRecord().playerSaveData.objectiveCompleted, before + 1) << "from " << before;
    }
}

// No frame runs between the entry and the checks, so the robbery must happen inside OnPlayerEnter.
// The delay is never recorded as started, and the bar is not filled.
TEST(Placement, ZeroDelayCompletesDuringTheEntryWithoutProgress) {
    ObjectivesWorld w(0);
    w.shop().OnPlayerEnter(w.walker());
    EXPECT_TRUE(w.site().shopIsRobbed);
    EXPECT_EQ(w.fill().fillAmount, 0);
    EXPECT_EQ(w.count("delay started"), 0u);
}

TEST(Placement, LeavingCancellingOrSwitchingOffStopsTheDelayClearsTheBarAndGivesTheInputBack) {
    enum class Stop { leave, cancel, switchOff };
    for (const Stop stop : {Stop::leave, Stop::cancel, Stop::switchOff}) {
        ObjectivesWorld w(1);
        w.shop().OnPlayerEnter(w.walker());
        w.frames(30);
        ASSERT_GT(w.fill().fillAmount, 0);
        if (stop == Stop::cancel) w.shop().CancelProgree();
        else if (stop == Stop::leave) w.on<Trigger>("Site/Shop").OnExit(w.walker());
        else {
            // Switching the object off ends the delay, and switching it on again does not resume
            // it: the shop is still not robbed 60 frames later.
            w.object("Site/Shop").setActive(false);
            w.object("Site/Shop").setActive(true);
        }
        EXPECT_FALSE(w.shop().delayRunning());
        EXPECT_EQ(w.fill().fillAmount, 0);
        EXPECT_EQ(w.barText(), "");
        // The stay took the input away; a stopped delay must hand it back or the player is stuck.
        EXPECT_TRUE(w.gm().gameInputEnabled);
        EXPECT_EQ(w.count("delay cancelled"), 1u);
        // With the 30 frames before the stop this makes 1.5 s, enough for a delay that had
        // survived to finish.
        w.frames(60);
        EXPECT_FALSE(w.site().shopIsRobbed);
        // Entering again starts from nothing and completes a whole delay later.
        w.shop().ReEnter();
        // A fresh delay stands near 0.5 here, while one that had kept its first 30 frames would be
        // at its end. The 40 frames that follow take the new one past 1 s.
        w.frames(30);
        EXPECT_FALSE(w.site().shopIsRobbed);
        EXPECT_LT(w.fill().fillAmount, 0.6f);
        w.frames(40);
        EXPECT_TRUE(w.site().shopIsRobbed);
        EXPECT_EQ(w.sm().activeSave.playerSaveData.objectiveCompleted, 1);
        EXPECT_TRUE(w.gm().gameInputEnabled);
    }
}

// The bar is just a display for the delay. Without it the input must still be taken on entry and
// returned on completion, here within 70 frames for a 1 s delay.
TEST(Placement, AStayWhoseBarIsMissingStillRunsItsDelayAndGivesTheInputBack) {
    ObjectivesWorld w(1);
    w.shop()._progressBar.reset();
    w.shop().OnPlayerEnter(w.walker());
    EXPECT_FALSE(w.gm().gameInputEnabled);
    w.frames(70);
    EXPECT_TRUE(w.site().shopIsRobbed);
    EXPECT_TRUE(w.gm().gameInputEnabled);
}

// The station's delay is 0.5 s, or 30 frames. The first visit ends after 20, and the 40 frames
// that follow would have let it finish had leaving not stopped it. Unlike the robbed shop, the
// station stays switched on after completing, so it can be used again.
TEST(Placement, UpgradeRunsOneDelayAtATimeThenRaisesUpdatesAndLeavingStopsIt) {
    ObjectivesWorld w;
    int updates = 0;
    w.station().Updates.addListener([&] { ++updates; });
    w.station().OnPlayerEnter(w.walker());
    EXPECT_TRUE(w.gm().gameInputEnabled);   // an upgrade station never takes the input
    w.frames(20);
    w.station().OnPlayerExit(w.walker());
    w.frames(40);
    EXPECT_EQ(updates, 0);
    w.station().OnPlayerEnter(w.walker());
    w.frames(20);
    // A second entry while the delay runs would run a second delay: a second purchase.
    w.station().OnPlayerEnter(w.walker());
    // The running delay ends about 10 frames into this wait, and a second one begun by the
    // repeated entry would end about 30 frames in. Both fall inside the 60, so a double start
    // would show as two updates.
    w.frames(60);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(w.object("Site/Station").activeSelf());
}

// Whatever the crew was doing, the robbery of the shop leaves every member waiting for orders.
TEST(Placement, ARobbedShopLeavesTheCrewWaitingForOrders) {
    using AIState = GM_AI::AIState;
    combat_test::Layout l;
    l.rivals = {{{0, 0, 40}}};
    l.crew = {{{-1, 0, -1}}, {{1, 0, -1}}, {{0, 0, -2}}};
    l.saveFields = R"({"activeSave": {"playerSaveData": {"CurrentCrewNumber": 3}}})";
    combat_test::CombatWorld w(l);
    Placement& shop = *w.world->findObject("Site")->find("Shop")->getComponent<Placement>();
    shop.IsShowed = true;   // the fight's shop has no canvas group to show it with
    shop.BoxType = Placement::Type::stay;
    shop._useDelay = true;
    shop.objectiveManager.reset(w.world->findObject("Site")->getComponent<ObjectiveManager>());
    const AIState before[] = {AIState::fighting, AIState::followingBoss, AIState::idle};
    for (int i = 0; i < 3; ++i) w.crew(i + 1).AIcontroller->aIState = before[i];

    shop.OnPlayerEnter(&w.boss().gameObject());   // no delay: robbed at once
    ASSERT_TRUE(shop.objectiveManager->shopIsRobbed);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(w.crew(i).AIcontroller->aIState, AIState::awaitingOrders) << "Crew " << i;
}
