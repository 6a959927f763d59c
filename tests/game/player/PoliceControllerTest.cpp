#include <gtest/gtest.h>

#include "engine/animation/Animator.hpp"
#include "engine/audio/Sound.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/ui/ProgressBar.hpp"
#include "game/combat/HealthBar.hpp"
#include "game/player/PoliceLights.hpp"
#include "tests/GlmExpect.hpp"
#include "tests/game/player/PoliceWorld.hpp"

using police_test::PoliceWorld;

// Within 10 of the van the gun comes out and the car shoots; at 10 it is put away and nothing is
// fired. With steps of 0.02 the countdown (10, falling by 75 a second) runs out on the seventh step.
TEST(PoliceChase, ShootsOnlyWithinTenOfTheVanAtOneShotEverySevenSteps) {
    struct Case { float distance; bool shoots; };
    for (const Case c : {Case{9.9f, true}, Case{10.0f, false}, Case{15.0f, false}}) {
        PoliceWorld w;
        w.parkPoliceBehindVan(c.distance);
        w.startChase();
        w.steps(6);
        EXPECT_FLOAT_EQ(w.van().health, 100) << c.distance << ": no shot before the seventh step";
        EXPECT_EQ(w.police().weaponIsOn, c.shoots) << c.distance;
        EXPECT_EQ(w.police().weapon->activeSelf(), c.shoots) << c.distance;
        w.steps(1);
        EXPECT_FLOAT_EQ(w.van().health, c.shoots ? 99 : 100) << c.distance;
        w.steps(7);
        EXPECT_FLOAT_EQ(w.van().health, c.shoots ? 98 : 100) << c.distance << ": the next shot seven steps later";
        if (!c.shoots) continue;
        EXPECT_EQ(w.police().bulletMuzzle->playCount(), 2u);
        EXPECT_NEAR(glm::dot(w.police().transform().forward(), glm::vec3(0, 0, 1)), 1, 1e-4) << "facing the van";

        // Out of reach again: the gun goes in.
        w.parkPoliceBehindVan(12);
        w.steps(1);
        EXPECT_FALSE(w.police().weaponIsOn);
        EXPECT_FALSE(w.police().weapon->activeSelf());
    }
}

// Chasing, the car drives after the van and stops 5.5 from it.
TEST(PoliceChase, DrivesAfterTheVanAndStopsShortOfIt) {
    PoliceWorld w({0, 0.02f, 40});
    w.startChase();
    EXPECT_EQ(w.timeline().count("chase started"), 1u);
    w.seconds(6);
    const float d = glm::distance(w.police().transform().position(), w.van().transform().position());
    EXPECT_LT(d, 7.0f);
    EXPECT_GT(d, 4.5f);
    EXPECT_TRUE(w.agent().isStopped());
    EXPECT_LT(w.van().health, 100) << "shooting once within reach";
}

// Hits at 0, 0.1 and 0.15 s vibrate once, at 0.2 s; a later hit starts the next 0.2 s wait.
TEST(PoliceDamage, HitsVibrateAtMostOnceEveryFifthOfASecond) {
    PoliceWorld w;
    auto haptics = std::make_shared<police_test::HapticsRecorder>();
    w.world().service<eng::Haptics>().setBackend(haptics);
    w.police().PerformDamage(1);   // at 0
    w.steps(5);
    w.police().PerformDamage(1);   // at 0.1
    w.steps(2);
    w.police().PerformDamage(1);   // at 0.14
    w.steps(2);
    EXPECT_EQ(haptics->played, 0) << "at 0.18";
    w.steps(2);
    EXPECT_EQ(haptics->played, 1) << "at 0.22";
    w.police().PerformDamage(1);
    w.steps(9);
    EXPECT_EQ(haptics->played, 1);
    w.steps(2);
    EXPECT_EQ(haptics->played, 2);
    EXPECT_FLOAT_EQ(w.police().health, 96);
}

// Damage equal to what is left wrecks the car where it stands: flames, the wreck animation, the
// chase over and the stars gone. Three seconds later it is back at its start, repaired.
TEST(PoliceDamage, AWreckBurnsThreeSecondsAndComesBackRepairedAtTheStart) {
    PoliceWorld w({0, 0.02f, 40});
    const glm::vec3 start = w.police().startPos;
    w.startChase();
    w.seconds(1);
    const glm::vec3 wreckedAt = w.police().transform().position();
    w.police().PerformDamage(40);
    w.police().PerformDamage(60);
    EXPECT_TRUE(w.police().isDead);
    EXPECT_FALSE(w.police().chasing);
    EXPECT_TRUE(w.police().fire->activeSelf());
    EXPECT_TRUE(w.police().animator->enabled());
    EXPECT_FALSE(w.stars().activeSelf());
    EXPECT_EQ(w.timeline().count("police wrecked"), 1u);
    w.police().PerformDamage(10);
    EXPECT_EQ(w.timeline().count("police wrecked"), 1u) << "a wreck takes no more hits";

    w.seconds(2.9);
    EXPECT_TRUE(w.police().isDead);
    EXPECT_LT(glm::distance(w.police().transform().position(), wreckedAt), 0.3f) << "the wreck stands still";
    w.seconds(0.2);
    EXPECT_FALSE(w.police().isDead);
    EXPECT_FALSE(w.police().fire->activeSelf());
    EXPECT_FALSE(w.police().animator->enabled());
    EXPECT_TRUE(w.agent().enabled());
    EXPECT_FLOAT_EQ(w.police().health, 100);
    EXPECT_LT(glm::distance(w.police().transform().position(), start), 0.3f);
    EXPECT_EQ(w.timeline().count("police respawned"), 1u);

    w.seconds(2);
    EXPECT_LT(glm::distance(w.police().transform().position(), start), 0.3f) << "the repaired car waits: no chase is on";
}

// Sent home, the car stops chasing, puts its gun away, stows the rear guns, hides the stars and
// drives to its station; its health is full three seconds after the call.
TEST(PoliceReturn, BackToBaseDrivesToTheStationAndRepairsLater) {
    PoliceWorld w;
    w.parkPoliceBehindVan(8);
    w.agent().setEnabled(true);
    w.startChase();
    w.guns().RunWeapons();
    w.steps(8);
    ASSERT_TRUE(w.police().weaponIsOn);
    w.police().PerformDamage(30);
    const float hurt = w.police().health;

    w.police().BackToBase();
    EXPECT_FALSE(w.police().chasing);
    EXPECT_TRUE(w.police().backToBase);
    EXPECT_FALSE(w.police().weapon->activeSelf());
    EXPECT_FALSE(w.guns().weaponsOut());
    EXPECT_FALSE(w.stars().activeSelf());
    EXPECT_EQ(w.timeline().count("police back to base"), 1u);
    w.seconds(2.9);
    EXPECT_FLOAT_EQ(w.police().health, hurt);
    w.seconds(0.2);
    EXPECT_FLOAT_EQ(w.police().health, 100);
    w.seconds(6);
    EXPECT_LT(glm::distance(w.police().transform().position(), w.police().policeStation->position()), 6.0f);
    EXPECT_TRUE(w.agent().isStopped());
    EXPECT_FALSE(w.police().onDuty()) << "home: the lights and the siren stop";

    // A later chase shows the gun again as soon as the van is within reach.
    w.parkPoliceBehindVan(9);
    w.startChase();
    w.steps(1);
    EXPECT_TRUE(w.police().weaponIsOn);
}

// Once the car had driven home, a wreck in a later chase must not leave the repaired car following
// the van: a new chase clears the way home.
TEST(PoliceReturn, AfterAReturnAndALaterWreckTheCarStaysAtItsStart) {
    PoliceWorld w({0, 0.02f, 40});
    w.startChase();
    w.police().BackToBase();
    w.seconds(1);
    w.startChase();
    EXPECT_FALSE(w.police().backToBase);
    w.seconds(1);
    w.police().PerformDamage(100);
    w.seconds(3.1);
    const glm::vec3 start = w.police().startPos;
    w.seconds(3);
    EXPECT_LT(glm::distance(w.police().transform().position(), start), 0.3f);
    EXPECT_FALSE(w.police().onDuty());
}

// A wrecked van seen by the shooting car ends the chase: the car goes home and the rear guns go in.
TEST(PoliceReturn, ADeadVanSendsThePoliceHome) {
    PoliceWorld w;
    w.parkPoliceBehindVan(8);
    w.startChase();
    w.guns().RunWeapons();
    w.van().PerformDamage(200);
    w.steps(1);
    EXPECT_FALSE(w.police().chasing);
    EXPECT_TRUE(w.police().backToBase);
    EXPECT_FALSE(w.guns().weaponsOut());
}

// The siren wails from the car only while it is on duty, and sounds louder the nearer it is.
TEST(PoliceSiren, SoundsWhileOnDutyAndLouderNearer) {
    PoliceWorld w({0, 0.02f, 28});
    const eng::Sound& sound = w.world().service<eng::Sound>();
    auto sirens = [&] {
        std::vector<eng::Sound::LoopState> out;
        for (const auto& l : sound.loops())
            if (l.name == "siren") out.push_back(l);
        return out;
    };
    w.steps(5);
    EXPECT_TRUE(sirens().empty()) << "idle at its station: silent";

    w.parkPoliceBehindVan(60);
    w.startChase();
    w.steps(2);
    ASSERT_EQ(sirens().size(), 1u);
    const float far = sirens()[0].gain;
    w.parkPoliceBehindVan(6);
    w.steps(2);
    ASSERT_EQ(sirens().size(), 1u);
    EXPECT_GT(sirens()[0].gain, far * 1.5f);
    EXPECT_EQ(sound.count("siren").played, 1);

    w.police().PerformDamage(500);
    w.steps(2);
    EXPECT_TRUE(sirens().empty()) << "a wreck is silent";
}

// The light bar flashes its two lamps in turn while the car chases and is dark at the station and
// while wrecked.
TEST(PoliceLights, FlashInTurnWhileOnDutyAndAreDarkOtherwise) {
    PoliceWorld w;
    const PoliceLights& bar = *w.police().gameObject().getComponentInChildren<PoliceLights>();
    auto lit = [&](std::size_t i) { return bar.lights[i]->color.r + bar.lights[i]->color.b > 0.9f; };
    w.steps(2);
    EXPECT_FALSE(lit(0));
    EXPECT_FALSE(lit(1));

    w.parkPoliceBehindVan(30);
    w.startChase();
    std::vector<std::pair<bool, bool>> seen;
    for (int i = 0; i < 40; ++i) {
        w.steps(1);
        if (seen.empty() || seen.back() != std::pair{lit(0), lit(1)}) seen.emplace_back(lit(0), lit(1));
    }
    ASSERT_GE(seen.size(), 4u) << "0.8 s of flashing every 0.2 s";
    for (const auto& [a, b] : seen) EXPECT_NE(a, b) << "one lamp lit at a time";
    EXPECT_EQ(bar.lights[0]->emissive, lit(0)) << "the lit lamp shines";
    EXPECT_EQ(bar.lights[1]->emissive, lit(1));

    w.police().PerformDamage(500);
    w.steps(1);
    EXPECT_FALSE(lit(0));
    EXPECT_FALSE(lit(1));
}

// The van's bar shows while the boss rides it and hides when he gets out; the police car's bar shows
// while the car is at most 20 from the boss, on foot or aboard.
TEST(WreckBars, TheVansBarShowsWhileTheBossRidesThePolicesWithinTwentyOfHim) {
    const nlohmann::json bars = {{{"name", "Van Bar"}, {"components", {{{"type", "HealthBar"}}}}},
                                 {{"name", "Police Bar"}, {"components", {{{"type", "HealthBar"}}}}}};
    PoliceWorld w({0, 0.02f, 28}, nlohmann::json::object(), bars);
    w.van().healthBar.reset(w.world().findObject("Van Bar")->getComponent<HealthBar>());
    w.police().healthBar.reset(w.world().findObject("Police Bar")->getComponent<HealthBar>());
    eng::GameObject& vanBar = w.van().healthBar->gameObject();
    eng::GameObject& policeBar = w.police().healthBar->gameObject();
    vanBar.setActive(false);   // as the van's start hook leaves its own bar
    w.agent().setEnabled(false);
    auto policeAt = [&](float d) {
        const glm::vec3 boss = w.boss().transform().position();
        w.police().transform().setPosition({boss.x + d, boss.y, boss.z});
        w.steps();
        return policeBar.activeSelf();
    };
    EXPECT_TRUE(policeAt(19.95f));
    EXPECT_FALSE(policeAt(20.05f));

    w.board();
    EXPECT_TRUE(vanBar.activeSelf()) << "the boss rides";
    EXPECT_TRUE(policeAt(-19.95f));
    EXPECT_FALSE(policeAt(-20.05f));
    w.stick(0, 1);
    w.steps(50);
    EXPECT_TRUE(vanBar.activeSelf()) << "still riding";

    w.boss().GetOutOfVan();
    w.steps();
    EXPECT_FALSE(vanBar.activeSelf()) << "the boss is on foot";
}

// A bar shows the health left: the hit that wrecks the van or the police car, whether it takes the
// last of the health exactly or more than is left, empties the bar.
TEST(WreckBars, TheHitThatWrecksEmptiesTheBar) {
    struct Case { bool van; float first, last; };
    const Case cases[] = {{true, 30, 70}, {true, 50, 80}, {false, 40, 60}, {false, 75, 90}};
    const nlohmann::json bar = {{"name", "Bar"},
                                {"components", {{{"type", "ProgressBar"}},
                                                {{"type", "HealthBar"}, {"fields", {{"healthProgressBar", {{"ref", "Bar"}}}}}}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.van ? "van" : "police car") + ", hits of " + std::to_string(c.first) + " and " + std::to_string(c.last));
        PoliceWorld w({0, 0.02f, 28}, nlohmann::json::object(), nlohmann::json::array({bar}));
        HealthBar* shown = w.world().findObject("Bar")->getComponent<HealthBar>();
        auto hit = [&](float damage) { c.van ? w.van().PerformDamage(damage) : w.police().PerformDamage(damage); };
        (c.van ? w.van().healthBar : w.police().healthBar).reset(shown);

        hit(c.first);
        EXPECT_NEAR(shown->healthProgressBar->targetFill(), 1 - c.first / 100, 1e-5f);
        hit(c.last);
        EXPECT_TRUE(c.van ? w.van().isDead : w.police().isDead);
        EXPECT_FLOAT_EQ(shown->healthProgressBar->targetFill(), 0) << "a wreck's bar is empty";
    }
}
