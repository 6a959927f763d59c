// Units: damage, death and pay, bars over heads, healing, the crew count, revival, alerts, a site's
// last death, looks.
#include <gtest/gtest.h>

#include "engine/ui/Image.hpp"
#include "engine/ui/ProgressBar.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/combat/GM_Type.hpp"
#include "tests/game/combat/CombatWorld.hpp"

using combat_test::CombatWorld;
using combat_test::Layout;

namespace {

// Hits, heals and revives units of a small combat world and checks what follows: health, bar, gang
// list, pay, save file, log and timeline. A Layout is filled in first and the CombatWorld is built
// from it, so changes to the layout come before that. Damage, death and revival take effect within
// the call, while later healing steps and the removal of a body need frames of 1/60 s. This layout
// has four rivals in a row at z 30 and two crew members at z -1; rival(1) is the first entry of
// its list.
Layout fourRivalsTwoCrew() {
    Layout l;
    l.rivals = {{{-3, 0, 30}}, {{-1, 0, 30}}, {{1, 0, 30}}, {{3, 0, 30}}};
    l.crew = {{{-1.5f, 0, -1}}, {{1.5f, 0, -1}}};
    return l;
}

// Reads the fill the bar is heading for, so a test can check it straight after a hit without
// running frames.
float barTarget(const GM_Controller& u) { return u.healthBar->healthProgressBar->targetFill(); }

} // namespace

TEST(GM_Controller, AHitForExactlyTheRemainingHealthKillsAndOnlyTheBossesKillPays) {
    // A rival starts with 40 health here: 40 damage leaves 0 and kills, 39.5 leaves 0.5 and does
    // not. Pay is 10 and only for a kill by the boss.
    struct Case { float damage; bool byBoss; bool dies; float pay; };
    for (const Case c : {Case{40, true, true, 10}, Case{40, false, true, 0}, Case{39.5f, true, false, 0}}) {
        CombatWorld w(fourRivalsTwoCrew());
        w.gm().currency = 5;
        GM_Controller& r = w.rival(1);
        r.GetShot(c.damage, c.byBoss);
        EXPECT_EQ(r.dead, c.dies) << c.damage;
        EXPECT_FLOAT_EQ(w.gm().currency, 5 + c.pay) << c.damage << " " << c.byBoss;
        // The survivor's bar goes to 1 - 39.5 / 40 = 0.0125, not to zero.
        EXPECT_FLOAT_EQ(barTarget(r), c.dies ? 0 : 1 - c.damage / 40);
        if (!c.dies) continue;
        EXPECT_EQ(r.AIcontroller->aIState, GM_AI::AIState::dead);
        const int deathId = r.unitAnimator()->getInteger("death_id");
        EXPECT_TRUE(deathId >= 0 && deathId <= 2) << deathId;
        EXPECT_TRUE(r.getComponent<eng::CapsuleCollider>()->isTrigger());
        EXPECT_EQ(w.gang().groupMemebers.size(), 3u);
        // A second shot in the frame of the death changes nothing: no second removal, no second pay.
        r.GetShot(40, true);
        EXPECT_EQ(w.gang().groupMemebers.size(), 3u);
        EXPECT_FLOAT_EQ(w.gm().currency, 5 + c.pay);
        EXPECT_EQ(w.timeline().count("unit died"), 1u);
    }
}

TEST(GM_Controller, TheBossesWeaponPaysTenAndTheKillIsOnTheTimeline) {
    Layout l = fourRivalsTwoCrew();
    l.rivalHealth = 5;   // one shot of the boss's saved damage, 5
    CombatWorld w(l);
    WeaponController& gun = *w.bossUnit().weaponController;
    // With the countdown at zero the first call fires; from its starting value it would take
    // several calls.
    gun.fireRateTimer = 0;
    gun.Shooting(&w.rival(2));
    EXPECT_TRUE(w.rival(2).dead);
    EXPECT_FLOAT_EQ(w.gm().currency, 10);
    const auto j = w.timeline().toJson();
    ASSERT_EQ(j.size(), 2u);   // the alert of the shot rival's party, then its death
    EXPECT_EQ(j[1]["event"], "unit died");
    EXPECT_EQ(j[1]["who"], "Rival 2");
    EXPECT_EQ(j[1]["by"], "Boss");
    EXPECT_EQ(j[1]["kind"], "rival");
}

TEST(GM_Controller, ARivalsBarShowsWithinTwentyOfTheBossAndTheCrewsAlways) {
    Layout l;
    // The two rivals lie on either side of the limit: 20 still counts as near and 20.01 does not.
    // The crew member at 50 shows that distance does not matter for the crew.
    l.rivals = {{{0, 0, 20}}, {{0, 0, 20.01f}}};
    l.crew = {{{0, 0, 50}}};
    l.saveFields = R"({"activeSave": {"playerSaveData": {"CurrentCrewNumber": 1}}})";
    CombatWorld w(l);
    w.frames(1);
    EXPECT_TRUE(w.rival(1).healthBar->gameObject().activeSelf());
    EXPECT_FALSE(w.rival(2).healthBar->gameObject().activeSelf());
    EXPECT_TRUE(w.crew(1).healthBar->gameObject().activeSelf());
    EXPECT_EQ(w.crew(1).healthBar->healthImage->color, (eng::Color{0, 1, 0, 1}));
    // The bar stands over the head: above the unit's screen point, which is inside the screen here.
    const glm::vec3 head = w.rival(1).healthBar->getComponent<eng::RectTransform>()->position();
    const glm::vec3 feet = eng::worldToUiPoint(*w.world, w.rival(1).transform().position());
    EXPECT_GT(head.y, feet.y);
    EXPECT_NEAR(head.x, feet.x, 1);
    EXPECT_EQ(w.rival(1).healthBar->getComponent<eng::RectTransform>()->localScale(), glm::vec3(1));
    // Behind the camera (at z -12, looking down ahead) a bar is drawn nowhere.
    w.crew(1).transform().setPosition({0, 0, -40});
    w.frames(1);
    // Hiding behind the camera works through a zero scale, apart from the active flag that the
    // distance rule switches.
    EXPECT_EQ(w.crew(1).healthBar->getComponent<eng::RectTransform>()->localScale(), glm::vec3(0));
}

TEST(GM_Controller, HealingStepsFivePercentEveryHalfSecondAndClampsAtFull) {
    // Health 2 needs 20 steps of 5: after 19 it is 97, and the last would give 102 and is cut to
    // 100. Health 97 is full after one step, cut in the same way.
    struct Case { float damage; int steps; };
    for (const Case c : {Case{98, 20}, Case{3, 1}}) {
        CombatWorld w(fourRivalsTwoCrew());
        GM_Controller& u = w.crew(1);
        u.PerformDamage(c.damage, false);
        u.HealPlayer();
        EXPECT_TRUE(u.healthBar->Healing->activeSelf() || c.steps == 1);
        // Twenty steps have 19 waits between them, 570 frames; one step has none, so the loop is
        // not entered. The limit of 2000 ends the test if healing stalls.
        int frames = 0;
        while (!u.isHealthFull() && frames < 2000) {
            w.frames(1);
            ++frames;
        }
        // The first step comes at once, the others every 30 frames of 1/60 s.
        EXPECT_EQ(frames, (c.steps - 1) * 30) << c.damage;
        EXPECT_EQ(u.health, 100.0f);
        EXPECT_FLOAT_EQ(barTarget(u), 1);
        w.frames(1);
        EXPECT_FALSE(u.healthBar->Healing->activeSelf());
    }
}

TEST(GM_Controller, HealPlayerWhileHealingOrAtFullHealthChangesNothing) {
    CombatWorld w(fourRivalsTwoCrew());
    GM_Controller& u = w.crew(1);
    u.HealPlayer();   // already full: one step, and the routine ends
    EXPECT_FALSE(u.isRunning(u.healMe));
    EXPECT_FALSE(u.healthBar->Healing->activeSelf());
    u.PerformDamage(50, false);
    u.HealPlayer();
    // Damage of 50 leaves 50 and the first step makes it 55 at once. A second routine would show
    // as another handle id and as an extra step to 60.
    const eng::RoutineHandle first = u.healMe;
    const float afterFirstStep = u.health;
    u.HealPlayer();
    EXPECT_EQ(u.healMe.id, first.id);
    EXPECT_EQ(u.health, afterFirstStep);
}

TEST(GM_Controller, ACrewDeathLowersTheSavedCrewButNeverBelowOne) {
    struct Case { int saved; int after; };
    for (const Case c : {Case{1, 1}, Case{2, 1}}) {
        Layout l = fourRivalsTwoCrew();
        l.saveFields = R"({"activeSave": {"playerSaveData": {"CurrentCrewNumber": )" + std::to_string(c.saved) + "}}}";
        CombatWorld w(l);
        // Clears away any save the setup may have left, so that the file's presence later tells
        // whether this death wrote one; removing a file that does not exist is no error.
        std::filesystem::remove(w.dir.path() / "test.save");
        GM_Controller& u = w.crew(1);
        u.GetShot(100, false);
        EXPECT_TRUE(u.dead);
        EXPECT_EQ(w.sm().activeSave.playerSaveData.CurrentCrewNumber, c.after);
        EXPECT_EQ(std::filesystem::exists(w.dir.path() / "test.save"), c.saved != 1) << "saved only when the count changed";
        EXPECT_TRUE(w.logged("Crew Has died"));
        EXPECT_FALSE(u.healthBar->gameObject().activeSelf());
        // The group starts with as many members as the save counts, not with both of the layout: a
        // count of 1 leaves 0 after the death, 2 leaves 1.
        EXPECT_EQ(w.crewGroup().groupMemebers.size(), std::size_t(c.saved - 1));
        EXPECT_TRUE(w.ai().AllObjectives.size() == 1) << "a crew death never completes a site";
        // 302 frames, two past five seconds, by which time the body is switched off.
        w.frames(5 * 60 + 2);
        EXPECT_FALSE(u.gameObject().activeSelf());
    }
}

TEST(GM_Controller, ReviveBringsADeadCrewMemberBackWhereHeStartedAndLeavesTheLivingAlone) {
    CombatWorld w(fourRivalsTwoCrew());
    GM_Controller& u = w.crew(1);
    u.RevivePlayer();
    EXPECT_FALSE(w.logged("Crew revivedd"));
    // Moved away before dying, so that standing at the layout's position afterwards can only come
    // from the revival.
    u.transform().setPosition({5, 0, 5});
    u.GetShot(100, false);
    u.RevivePlayer();
    EXPECT_FALSE(u.dead);
    EXPECT_EQ(u.health, 100.0f);
    EXPECT_FLOAT_EQ(barTarget(u), 1);
    EXPECT_EQ(u.transform().position(), glm::vec3(-1.5f, 0, -1));
    EXPECT_EQ(u.AIcontroller->aIState, GM_AI::AIState::idle);
    EXPECT_FALSE(u.getComponent<eng::CapsuleCollider>()->isTrigger());
    EXPECT_TRUE(w.logged("Crew revivedd"));
}

TEST(GM_Controller, AGangIsAlertedOncePerPartyUntilAGuardDies) {
    Layout l = fourRivalsTwoCrew();
    // Rivals 1 and 2 form the guards' party, 3 and 4 the other. With 100 health the hits of 1
    // damage kill nobody.
    l.rivals[0].guard = l.rivals[1].guard = true;
    l.rivalHealth = 100;
    CombatWorld w(l);
    auto state = [&](int n) { return w.rival(n).AIcontroller->aIState; };
    // Only rival 3 gets a target by hand; the alert has to pass it on to rival 4.
    w.rival(3).AIcontroller->engagingTarget.reset(&w.bossUnit());
    w.rival(3).GetShot(1, true);
    EXPECT_EQ(state(3), GM_AI::AIState::fighting);
    EXPECT_EQ(state(4), GM_AI::AIState::fighting);
    EXPECT_EQ(w.rival(4).AIcontroller->engagingTarget.get(), &w.bossUnit());
    EXPECT_EQ(state(1), GM_AI::AIState::idle);
    // The guards are idle and shot: their own state changes, but the group was alerted already.
    w.rival(1).GetShot(1, true);
    EXPECT_EQ(state(2), GM_AI::AIState::idle);
    EXPECT_EQ(w.timeline().count("gang alerted"), 1u);
    // A guard's death lets the next attack alert again: the other guard's party now.
    w.rival(1).GetShot(100, true);
    w.rival(2).GetShot(1, true);
    EXPECT_EQ(state(2), GM_AI::AIState::fighting);
    EXPECT_EQ(w.timeline().count("gang alerted"), 2u);
}

TEST(GM_Controller, AnAlertTurnsChasingAndStandingMembersToFightToo) {
    CombatWorld w(fourRivalsTwoCrew());
    w.rival(2).AIcontroller->aIState = GM_AI::AIState::chasing;
    w.rival(3).AIcontroller->aIState = GM_AI::AIState::awaitingOrders;
    w.rival(1).GetShot(1, false);
    for (int n : {1, 2, 3, 4}) EXPECT_EQ(w.rival(n).AIcontroller->aIState, GM_AI::AIState::fighting) << n;
    // Shot again while fighting: no new alert.
    w.rival(1).GetShot(1, false);
    EXPECT_EQ(w.timeline().count("gang alerted"), 1u);
}

// Only an idle unit answers a shot: a crew member standing by the boss (awaiting orders, or riding
// in the van) takes the damage and stays where he is, without alerting the crew.
TEST(GM_Controller, ACrewMemberShotWhileAwaitingOrdersStaysWhereHeIs) {
    using State = GM_AI::AIState;
    struct Case { State before; State after; std::size_t alerts; };
    for (const Case c : {Case{State::awaitingOrders, State::awaitingOrders, 0}, Case{State::idle, State::fighting, 1}}) {
        Layout l;
        l.rivals = {{{0, 0, 6}}};
        l.rivalHealth = 1000;
        l.crew = {{{1, 0, 0}}};
        l.saveFields = R"({"activeSave": {"playerSaveData": {"CurrentCrewNumber": 1}}})";
        CombatWorld w(l);
        GM_Controller& member = w.crew(1);
        member.AIcontroller->aIState = c.before;
        const glm::vec3 at = member.transform().position();
        member.GetShot(5, false);
        w.frames(3);
        EXPECT_EQ(member.AIcontroller->aIState, c.after) << int(c.before);
        EXPECT_EQ(w.timeline().count("gang alerted"), c.alerts);
        EXPECT_FLOAT_EQ(member.health, 95);
        if (c.before == State::awaitingOrders) {
            EXPECT_EQ(member.transform().position(), at);
        }
    }
}

// A rival site's last death opens its shop and points the boss's arrow at it. The gang boss's site
// (the level's last) has no shop to rob: its last death leaves the shop off and the arrow where it
// was. Either way the site is done and, being the last, wins the level.
TEST(GM_Controller, WipingOutARivalSiteOpensItsShopAndTheBossesSiteLeavesShopAndArrowAlone) {
    for (bool bossSite : {false, true}) {
        SCOPED_TRACE(bossSite);
        Layout l;
        l.rivals = {{{0, 0, 30}}, {{2, 0, 30}}};
        l.bossSite = bossSite;
        CombatWorld w(l);
        w.frames(6);   // past the moment every site's shop goes off
        ObjectiveManager& site = *w.ai().AllObjectives.front();
        eng::GameObject& shop = site.ShopePlacement->gameObject();
        ASSERT_FALSE(shop.activeSelf());
        w.boss().arrowTarget.reset(&site.CarPlacement->transform());
        w.rival(1).GetShot(100, true);
        EXPECT_FALSE(shop.activeSelf()) << "one rival is left";
        w.rival(2).GetShot(100, true);
        EXPECT_EQ(shop.activeSelf(), !bossSite);
        EXPECT_EQ(w.boss().arrowTarget.get(), bossSite ? &site.CarPlacement->transform() : &shop.transform());
        EXPECT_TRUE(w.ai().AllObjectives.empty());
        EXPECT_TRUE(w.gm().hasWon);
    }
}

TEST(GM_Controller, WithNoLookMarkedAvailableAUnitWearsItsFirstLook) {
    Layout l = fourRivalsTwoCrew();
    // The name serves twice, as the child's name and as the end of the scene paths in its
    // references, so the two agree.
    auto look = [](const std::string& name, bool available) {
        return nlohmann::json{{"name", name},
                              {"components", {{{"type", "Animator"}},
                                              {{"type", "WeaponController"}, {"fields", {{"weaponRange", 9}}}},
                                              {{"type", "GM_Type"}, {"fields", {{"isAvaliable", available},
                                                                               {"animator", {{"ref", "Site/Gang/Rival 1/" + name}}},
                                                                               {"weaponController", {{"ref", "Site/Gang/Rival 1/" + name}}}}}}}}};
    };
    for (bool available : {false, true}) {
        l.rivals[0].children = {look("Plain", false), look("Sharp", available)};
        // The list's order decides which look is first. Plain is never marked, so with Sharp
        // unmarked too the choice falls back to Plain; otherwise Sharp is worn although it comes
        // second.
        l.rivals[0].fields = {{"_gangMemberTypes", {{{"ref", "Site/Gang/Rival 1/Plain"}}, {{"ref", "Site/Gang/Rival 1/Sharp"}}}}};
        CombatWorld w(l);
        GM_Controller& r = w.rival(1);
        const char* worn = available ? "Sharp" : "Plain";
        const char* other = available ? "Plain" : "Sharp";
        EXPECT_TRUE(r.gameObject().find(worn)->activeSelf()) << available;
        EXPECT_FALSE(r.gameObject().find(other)->activeSelf()) << available;
        // Each look brings its own animator and weapon, so the unit's references have to lead to
        // those of the worn one, and the weapon has to point back to the unit.
        EXPECT_EQ(&r.weaponController->gameObject(), r.gameObject().find(worn));
        EXPECT_EQ(&r.AIcontroller->animator->gameObject(), r.gameObject().find(worn));
        EXPECT_EQ(r.weaponController->WeaponPController.get(), &r);
    }
}

// A dead rival lies where he fell for 5 s and is then removed; the gang's bonus popup comes up the
// moment its last member dies, not before, and goes 1 s later.
TEST(GM_Controller, ADeadRivalGoesFiveSecondsLaterAndTheLastOneBringsTheGangsPopupForASecond) {
    Layout l;
    l.rivals = {{{0, 0, 30}}, {{2, 0, 30}}};
    l.playerCanvas = true;
    CombatWorld w(l);
    auto rivalThere = [&](int n) { return w.world->findObject("Site")->find("Gang/Rival " + std::to_string(n)) != nullptr; };
    auto popups = [&] { return PlayerCanvas::instance->gameObject().children().size(); };

    w.rival(1).GetShot(100, true);
    EXPECT_EQ(popups(), 0u) << "members are left";
    w.frames(60);
    w.rival(2).GetShot(100, true);
    EXPECT_EQ(popups(), 1u) << "at the last member's death";
    w.frames(58);
    EXPECT_EQ(popups(), 1u) << "gone before the second is out";
    w.frames(3);
    EXPECT_EQ(popups(), 0u);

    w.frames(60 * 4 - 63);   // 5 s after the first death, less two frames
    EXPECT_TRUE(rivalThere(1)) << "removed before 5 s";
    w.frames(3);
    EXPECT_FALSE(rivalThere(1));
    EXPECT_TRUE(rivalThere(2)) << "his own 5 s run from his own death";
    w.frames(60);
    EXPECT_FALSE(rivalThere(2));
}
