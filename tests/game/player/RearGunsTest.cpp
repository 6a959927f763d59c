#include <gtest/gtest.h>

#include "engine/animation/Animator.hpp"
#include "engine/render/Renderer.hpp"
#include "tests/game/player/PoliceWorld.hpp"

using police_test::PoliceWorld;

namespace {

// What a player sees of the pair: the stowed guns drawn, the holders shown, "isFiring".
struct Look {
    bool stowedDrawn, holdersShown, firing;
    bool operator==(const Look&) const = default;
};

Look look(const BackWeaponController& g) {
    return {g.leftRenderer->enabled() && g.rightRenderer->enabled(),
            g.leftHolder->gameObject().activeSelf() && g.rightHolder->gameObject().activeSelf(),
            g.left->getBool("isFiring") && g.right->getBool("isFiring")};
}

} // namespace

// Out, the holders show and the stowed guns vanish; in, the exact reverse; putting away stowed guns
// changes nothing.
TEST(RearGuns, ComeOutAndGoIn) {
    PoliceWorld w;
    const Look stowed{true, false, false};
    EXPECT_EQ(look(w.guns()), stowed);
    w.guns().TurnOffWeapons();
    EXPECT_EQ(look(w.guns()), stowed);
    w.guns().RunWeapons();
    EXPECT_EQ(look(w.guns()), (Look{false, true, true}));
    w.guns().TurnOffWeapons();
    EXPECT_EQ(look(w.guns()), stowed);
}

// Each gun fires on its own when the police car is within 10 of the van: at 9.9 both hit on the
// seventh step (two hits of the van's weapon damage); at 10 neither does.
TEST(RearGuns, FireWithinTenOfThePoliceEverySeventhStep) {
    for (const float d : {9.9f, 10.0f}) {
        PoliceWorld w;
        w.parkPoliceBehindVan(d);
        w.guns().RunWeapons();
        w.steps(6);
        EXPECT_FLOAT_EQ(w.police().health, 100) << d;
        w.steps(1);
        EXPECT_FLOAT_EQ(w.police().health, d < 10 ? 96 : 100) << d << ": two guns at 2 each";
        w.steps(7);
        EXPECT_FLOAT_EQ(w.police().health, d < 10 ? 92 : 100) << d;
    }
}

// A gun turns to face the police car's aim point, level.
TEST(RearGuns, TurnTowardThePoliceCar) {
    PoliceWorld w;
    w.parkPoliceBehindVan(7);
    w.police().transform().setPosition(w.police().transform().position() + glm::vec3(4, 0, 0));
    w.guns().RunWeapons();
    w.steps(1);
    for (const bool left : {true, false}) {
        const eng::Transform& gun = w.gun(left).transform();
        glm::vec3 want = w.police().followTransform->position() - gun.position();
        want.y = 0;
        EXPECT_NEAR(glm::dot(gun.forward(), glm::normalize(want)), 1, 1e-4) << (left ? "left" : "right");
        EXPECT_NEAR(gun.forward().y, 0, 1e-5);
    }
}

// The police car wrecked while the guns are out: the next firing step stows both.
TEST(RearGuns, AWreckedPoliceCarStowsThem) {
    PoliceWorld w;
    w.parkPoliceBehindVan(8);
    w.guns().RunWeapons();
    w.police().PerformDamage(100);
    ASSERT_TRUE(w.police().isDead);
    w.steps(1);
    EXPECT_FALSE(w.guns().weaponsOut());
    EXPECT_FALSE(w.guns().leftHolder->gameObject().activeSelf());
    EXPECT_FALSE(w.guns().rightHolder->gameObject().activeSelf());
}

// Against the police: the rear guns out and the car chasing close behind, the guns wreck it.
TEST(RearGuns, WinAgainstAChasingCar) {
    PoliceWorld w;
    w.parkPoliceBehindVan(8);
    w.startChase();
    w.guns().RunWeapons();
    w.seconds(5);
    EXPECT_EQ(w.timeline().count("police wrecked"), 1u);
    EXPECT_FALSE(w.guns().weaponsOut());
    EXPECT_GT(w.van().health, 50);
}
