/*
 * Checks how an Animator stores the values that game code sets on it: typed parameters, triggers
 * and layer weights. The fixture builds a fresh world with one figure for each test, and the tests
 * talk to its animator directly, without loading any animation data. They cover the defaults read
 * before anything is set, the life of a trigger, and what survives switching the animator off and
 * on again.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.hpp"
#include "engine/scene/World.hpp"

namespace {

// Declared after the world it lives in: a member initialiser may not use a later member.
class AnimatorParameters : public ::testing::Test {
protected:
    eng::World world;
    eng::Animator* anim = world.createObject("Figure")->addComponent<eng::Animator>();
};

TEST_F(AnimatorParameters, KeepWhatWasSetAndReadUnsetOnesAsZero) {
    EXPECT_FALSE(anim->getBool("run"));
    EXPECT_EQ(anim->getInteger("death_id"), 0);
    EXPECT_EQ(anim->getFloat("aim_vertical"), 0.0f);
    anim->setBool("run", true);
    anim->setInteger("death_id", 2);
    anim->setFloat("aim_vertical", -0.25f);
    EXPECT_TRUE(anim->getBool("run"));
    EXPECT_EQ(anim->getInteger("death_id"), 2);
    EXPECT_EQ(anim->getFloat("aim_vertical"), -0.25f);
    anim->setBool("run", false);
    EXPECT_FALSE(anim->getBool("run"));
    // Three names were set, and setting "run" a second time replaced its value instead of adding
    // an entry.
    EXPECT_EQ(anim->parameters().size(), 3u);
    EXPECT_EQ(anim->parameters().at("death_id").kind, eng::Animator::Kind::Int);
}

TEST_F(AnimatorParameters, ATriggerStaysSetUntilConsumedOrReset) {
    EXPECT_FALSE(anim->consumeTrigger("death"));
    anim->setTrigger("death");
    anim->setTrigger("death");   // firing twice before it is consumed is still one trigger
    // Passing frames must not clear a trigger that nobody has consumed.
    for (int i = 0; i < 3; ++i) world.frame(1.0f / 60);
    EXPECT_TRUE(anim->isTriggerSet("death"));
    EXPECT_TRUE(anim->consumeTrigger("death"));
    EXPECT_FALSE(anim->isTriggerSet("death"));
    EXPECT_FALSE(anim->consumeTrigger("death"));
    anim->setTrigger("isOpening");
    anim->resetTrigger("isOpening");
    EXPECT_FALSE(anim->consumeTrigger("isOpening"));
}

TEST_F(AnimatorParameters, LayerWeightsDefaultToOneForTheBaseLayerAndZeroForTheOthers) {
    EXPECT_EQ(anim->getLayerWeight(0), 1.0f);
    EXPECT_EQ(anim->getLayerWeight(3), 0.0f);
    anim->setLayerWeight(3, 1);
    anim->setLayerWeight(4, 0.5f);
    EXPECT_EQ(anim->getLayerWeight(3), 1.0f);
    EXPECT_EQ(anim->getLayerWeight(4), 0.5f);
}

TEST_F(AnimatorParameters, AreForgottenWhenDisabledUnlessKept) {
    struct Case {
        bool keep;
        bool deactivateObject;
    };
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(::testing::Message() << "keep " << c.keep << ", deactivate " << c.deactivateObject);
        anim->keepStateOnDisable = c.keep;
        anim->setBool("walk", true);
        anim->setTrigger("damage");
        anim->setLayerWeight(2, 1);
        if (c.deactivateObject) anim->gameObject().setActive(false);
        else anim->setEnabled(false);
        // Both calls run in each case: one undoes the switch-off and the other changes nothing, so
        // the next case starts with an enabled animator on an active object.
        anim->gameObject().setActive(true);
        anim->setEnabled(true);
        EXPECT_EQ(anim->getBool("walk"), c.keep);
        EXPECT_EQ(anim->isTriggerSet("damage"), c.keep);
        // A forgotten weight falls back to the default of a layer above the base, which is zero.
        EXPECT_EQ(anim->getLayerWeight(2), c.keep ? 1.0f : 0.0f);
    }
}

} // namespace
