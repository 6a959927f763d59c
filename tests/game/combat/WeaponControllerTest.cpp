// Hand weapons: the fire-rate countdown, a missing target, and where the damage comes from.
#include <gtest/gtest.h>

#include "engine/services/Haptics.hpp"
#include "tests/game/combat/CombatWorld.hpp"

using combat_test::CombatWorld;
using combat_test::Layout;

namespace {

// The rival and the crew member stand 32 apart on the last axis, which the missing-target test
// relies on to have nobody in reach. Health of 1000 outlasts every test: even 60 shots at 5 take
// only 300.
Layout oneRival() {
    Layout l;
    l.rivals = {{{0, 0, 30}}};
    l.rivalHealth = 1000;
    l.crew = {{{0, 0, -2}}};
    l.saveFields = R"({"activeSave": {"playerSaveData": {"CurrentCrewNumber": 1}}})";
    return l;
}

} // namespace

// No frames run between the calls, so the countdown can only advance inside Shooting itself. A
// drop in the target's health marks the calls that fired.
TEST(WeaponController, AtSixtyFramesASecondTheDefaultRateShootsEveryEighthCall) {
    CombatWorld w(oneRival());
    WeaponController& gun = *w.bossUnit().weaponController;
    GM_Controller& target = w.rival(1);
    std::vector<int> shotAt;
    for (int call = 1; call <= 24; ++call) {
        const float before = target.health;
        gun.Shooting(&target);
        if (target.health < before) shotAt.push_back(call);
    }
    EXPECT_EQ(shotAt, (std::vector<int>{8, 16, 24}));
    EXPECT_EQ(gun.getComponent<eng::ParticleEffect>()->playCount(), 3u);
    EXPECT_FLOAT_EQ(target.health, 1000 - 3 * 5);
}

TEST(WeaponController, AMissingTargetResetsTheCountdownWithoutAFlash) {
    CombatWorld w(oneRival());
    WeaponController& gun = *w.crew(1).weaponController;
    w.crew(1).AIcontroller->aIState = GM_AI::AIState::fighting;
    // Starting below zero shows that the countdown is set back to 10, not carried on from where it
    // stood.
    gun.fireRateTimer = -3;
    gun.Shooting(nullptr);
    EXPECT_EQ(gun.fireRateTimer, 10);
    // The owner looked for someone else: nobody is in reach, so it stands idle.
    EXPECT_EQ(w.crew(1).AIcontroller->aIState, GM_AI::AIState::idle);
    WeaponController& bossGun = *w.bossUnit().weaponController;
    // At zero a call with a target would shoot, so a play count of 0 comes from the null target
    // and not from waiting.
    bossGun.fireRateTimer = 0;
    bossGun.Shooting(nullptr);
    EXPECT_EQ(bossGun.getComponent<eng::ParticleEffect>()->playCount(), 0u);
}

TEST(WeaponController, TheBossesDamageFollowsTheSaveAndTheCrewKeepsItsGroups) {
    CombatWorld w(oneRival());
    EXPECT_EQ(w.bossUnit().weaponController->weaponDamage, 5);
    EXPECT_EQ(w.crew(1).weaponController->weaponDamage, 3);
    EXPECT_EQ(w.rival(1).weaponController->weaponDamage, 2);
    w.sm().activeSave.playerSaveData.PlayerWeaponDamage = 8;
    // The save is changed after the world is set up, so SetWeaponPower has to run before the shot
    // for the damage to go from 5 to 8.
    w.bossUnit().weaponController->SetWeaponPower();
    WeaponController& gun = *w.bossUnit().weaponController;
    gun.fireRateTimer = 0;
    gun.Shooting(&w.rival(1));
    EXPECT_FLOAT_EQ(w.rival(1).health, 1000 - 8);
    EXPECT_EQ(w.crew(1).weaponController->weaponDamage, 3);
}

// The boss's gun buzzes the phone 0.2 s after a shot, and not again until that buzz has played,
// however fast it fires; the crew's guns never buzz.
TEST(WeaponController, TheBossesShotsVibrateAtMostEveryFifthOfASecond) {
    struct Recorder : eng::HapticsBackend {
        const int* frame = nullptr;
        std::vector<int> at;   // the frames the buzzes played in
        void play(eng::HapticPreset, const eng::Rumble&) override { at.push_back(*frame); }
    };
    for (const bool boss : {true, false}) {
        SCOPED_TRACE(boss ? "the boss's gun" : "a crew member's gun");
        CombatWorld w(oneRival());
        int frame = 0;
        auto recorder = std::make_shared<Recorder>();
        // play dereferences this pointer, so it must be set before the first buzz.
        recorder->frame = &frame;
        w.world->service<eng::Haptics>().setBackend(recorder);
        WeaponController& gun = *(boss ? w.bossUnit() : w.crew(1)).weaponController;
        for (frame = 0; frame < 60; ++frame) {
            gun.fireRateTimer = 0;   // a shot every frame
            gun.Shooting(&w.rival(1));
            w.frames(1);
        }
        if (!boss) {
            EXPECT_TRUE(recorder->at.empty());
            continue;
        }
        // At 60 frames a second, 0.2 s is 12 frames. A shot in frame 0 buzzes in frame 11 at the
        // earliest, because its own frame counts too. The next shot then gives 23, 35, 47 and 59,
        // five in all; if each wait takes one frame more, 12, 25, 38 and 51 leave four.
        ASSERT_GE(recorder->at.size(), 4u) << "a second of fire buzzes about five times";
        EXPECT_LE(recorder->at.size(), 5u);
        EXPECT_GE(recorder->at[0], 11) << "not at the shot itself";
        for (std::size_t i = 1; i < recorder->at.size(); ++i) EXPECT_GE(recorder->at[i] - recorder->at[i - 1], 12) << i;
    }
}
