/*
 * Runs tweens in world frames of an eighth of a second and checks values, callbacks and the number
 * of active tweens at chosen times. The tween service comes from the world and advances with its
 * frames; a kill that completes is the exception and takes a tween to its end at once. Callbacks
 * write to the fixture's list or to locals through captured references, so those variables must
 * outlive the tweens that use them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/World.hpp"
#include "engine/tween/Tweens.hpp"

namespace {

constexpr float kFrame = 0.125f;   // exact in binary, so that times add up without drift

class TweenFixture : public ::testing::Test {
protected:
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kFrame);
    }
    // The world is declared first because the two references below are taken from it during
    // initialisation.
    eng::World world;
    eng::Tweens& tweens = world.service<eng::Tweens>();
    eng::Transform& box = world.createObject("Box")->transform();
    std::vector<std::string> calls;
};

using Tweens = TweenFixture;

TEST_F(Tweens, MoveRotateAndScaleReachTheirTargetsAndCompleteOnce) {
    box.setPosition({0, 0, 0});
    int done = 0;
    eng::Tween move = tweens.move(box, {8, 0, 0}, 1).setEase(eng::Ease::Linear).onComplete([&] { ++done; });
    tweens.rotate(box, {0, 90, 0}, 0.5f);
    tweens.scale(box, {2, 2, 2}, 0.5f).setDelay(0.25f);
    // Four frames make 0.5 s: the linear move is half way to 8, the rotation has just ended, and
    // the delayed scale has gone from 1 to 1 + 0.75.
    frames(4);
    EXPECT_NEAR(box.position().x, 4, 1e-4f);
    EXPECT_NEAR(box.eulerAngles().y, 90, 1e-2f);
    EXPECT_NEAR(box.localScale().x, 1.75f, 1e-4f);   // 0.25 s into its 0.5 s: OutQuad gives 0.75
    EXPECT_TRUE(move.isActive());
    // The total is now 1.25 s, past the end of the move, so done would exceed 1 if completion ran
    // again on later frames.
    frames(6);
    EXPECT_EQ(box.position(), glm::vec3(8, 0, 0));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(move.isActive());
    EXPECT_EQ(tweens.activeCount(), 0u);
    move.setEase(eng::Ease::InQuad).kill();   // a finished tween's handle does nothing
}

TEST_F(Tweens, RotateTurnsTheShortWayRound) {
    box.setEulerAngles({0, 350, 0});
    tweens.rotate(box, {0, 10, 0}, 1).setEase(eng::Ease::Linear);
    frames(4);
    // From 350 to 10 the short way is 20 degrees through 360, which puts the middle at 0. The long
    // way would be at 180.
    EXPECT_NEAR(box.eulerAngles().y, 0, 1e-2f);
}

TEST_F(Tweens, ASequencePlaysItsPartsInOrderWithCallbacksAtTheirEnds) {
    box.setLocalScale({0, 0, 0});
    eng::Tween seq = tweens.sequence();
    // A joined part starts together with the part appended before it, so the 0.25 s move adds no
    // length. The first scale, the interval and the last scale give 0.5 + 0.25 + 0.5 = 1.25 s.
    seq.append(tweens.scale(box, {1, 1, 1}, 0.5f).setEase(eng::Ease::Linear).onComplete([&] { calls.push_back("grown"); }))
        .join(tweens.moveLocal(box, {0, 2, 0}, 0.25f).setEase(eng::Ease::Linear))
        .appendCallback([&] { calls.push_back("between"); })
        .appendInterval(0.25f)
        .append(tweens.scale(box, {0, 0, 0}, 0.5f).setEase(eng::Ease::Linear))
        .onComplete([&] { calls.push_back("sequence"); });
    EXPECT_EQ(seq.duration(), 1.25f);
    EXPECT_EQ(tweens.activeCount(), 1u);   // the parts play inside the sequence

    frames(2);   // 0.25 s
    EXPECT_NEAR(box.localScale().x, 0.5f, 1e-5f);
    EXPECT_NEAR(box.localPosition().y, 2, 1e-5f);
    frames(2);   // 0.5 s: the first part ends, the callback runs
    EXPECT_EQ(calls, (std::vector<std::string>{"grown", "between"}));
    frames(4);   // 1.0 s: the interval is over and the second part half done
    EXPECT_NEAR(box.localScale().x, 0.5f, 1e-5f);
    frames(2);
    EXPECT_EQ(box.localScale(), glm::vec3(0));
    EXPECT_EQ(calls, (std::vector<std::string>{"grown", "between", "sequence"}));
    EXPECT_FALSE(seq.isActive());
}

TEST_F(Tweens, KillAllStopsAndDiscardsEveryTween) {
    float v = 0;
    tweens.value(0, 10, 1, [&](float x) { v = x; }).onComplete([&] { calls.push_back("value"); });
    tweens.sequence().append(tweens.move(box, {5, 0, 0}, 1)).onComplete([&] { calls.push_back("sequence"); });
    tweens.delayedCall(0.5f, [&] { calls.push_back("call"); });
    frames(2);
    // Values are taken part way, at 0.25 s, so that any later step by a killed tween would show as
    // a difference.
    const float held = v;
    const glm::vec3 at = box.position();
    EXPECT_GT(held, 0);
    tweens.killAll();
    EXPECT_EQ(tweens.activeCount(), 0u);
    // Ten frames are 1.25 s, longer than the tweens and the delayed call above, so a survivor
    // would have had time to run its callback.
    frames(10);
    EXPECT_EQ(v, held);
    EXPECT_EQ(box.position(), at);
    EXPECT_TRUE(calls.empty());

    tweens.move(box, {5, 0, 0}, 1).onComplete([&] { calls.push_back("moved"); });
    tweens.killAll(true);   // completing: each jumps to its end first
    EXPECT_EQ(box.position(), glm::vec3(5, 0, 0));
    EXPECT_EQ(calls, std::vector<std::string>{"moved"});

    // From inside a completion, as a restart button would: the others stop, a tween made after it runs.
    float after = 0;
    v = 0;
    tweens.delayedCall(0.1f, [&] {
        tweens.killAll();
        tweens.value(0, 1, 0.25f, [&](float x) { after = x; });
    });
    // The call is due at 0.1 s, inside the first frame, and kills this tween before it writes to
    // v. The replacement then has enough of the 0.5 s below to reach 1.
    tweens.value(0, 10, 1, [&](float x) { v = x; });
    frames(4);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(after, 1.0f);
    EXPECT_EQ(tweens.activeCount(), 0u);

    // A completion run by a kill between frames may itself kill everything: the rest stop, uncompleted.
    calls.clear();
    // Both ways of completing must behave alike: the move jumps to its end, its callback kills the
    // rest, and the delayed call is dropped instead of being completed in its turn.
    for (bool viaKillAll : {false, true}) {
        box.setPosition({0, 0, 0});
        eng::Tween t = tweens.move(box, {1, 0, 0}, 1).onComplete([&] { tweens.killAll(); });
        tweens.delayedCall(1, [&] { calls.push_back("late"); });
        if (viaKillAll) tweens.killAll(true);
        else t.kill(true);
        EXPECT_EQ(box.position(), glm::vec3(1, 0, 0));
        EXPECT_EQ(tweens.activeCount(), 0u);
        frames(10);
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(Tweens, RunOnScaledTimeUnlessToldOtherwise) {
    float scaled = 0, unscaled = 0;
    tweens.value(0, 1, 1, [&](float x) { scaled = x; }).setEase(eng::Ease::Linear);
    tweens.value(0, 1, 1, [&](float x) { unscaled = x; }).setEase(eng::Ease::Linear).ignoreTimeScale();
    world.time().timeScale = 0;
    frames(4);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(unscaled, 0.5f, 1e-5f);
    world.time().timeScale = 0.5f;
    // Half a second at half speed adds 0.25 s of scaled time; the paused frames before it added
    // none.
    frames(4);
    EXPECT_NEAR(scaled, 0.25f, 1e-5f);
}

TEST_F(Tweens, AShakeStaysWithinItsStrengthAndEndsWhereItBegan) {
    box.setLocalPosition({1, 2, 3});
    tweens.shakePosition(box, 1, 0.5f);
    bool moved = false;
    // Seven of the eight frames keep these checks before the end of the 1 s shake. One offset may
    // happen to be small, so it is enough that some frame exceeds 0.01.
    for (int i = 0; i < 7; ++i) {
        world.frame(kFrame);
        const float off = glm::distance(box.localPosition(), glm::vec3(1, 2, 3));
        EXPECT_LE(off, 0.5f + 1e-4f);
        moved = moved || off > 0.01f;
    }
    EXPECT_TRUE(moved);
    frames(1);
    EXPECT_EQ(box.localPosition(), glm::vec3(1, 2, 3));
}

TEST_F(Tweens, ATweenOfADestroyedObjectGoesWithoutCompleting) {
    eng::GameObject* other = world.createObject("Other");
    tweens.move(other->transform(), {1, 0, 0}, 1).onComplete([&] { calls.push_back("moved"); });
    float v = 0;
    // A value tween has no object of its own, so linkTo ties it to one; the move above is dropped
    // without such a link.
    tweens.value(0, 1, 1, [&](float x) { v = x; }).linkTo(*other);
    frames(1);
    world.destroy(other);
    frames(10);
    EXPECT_TRUE(calls.empty());
    // destroy waits for the end of a frame, so the tween may take another step before it goes. The
    // check is therefore an upper bound, not an exact value.
    EXPECT_LT(v, 0.5f);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

} // namespace
