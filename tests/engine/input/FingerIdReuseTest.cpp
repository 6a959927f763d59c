#include <gtest/gtest.h>

#include "engine/input/Input.hpp"
#include "engine/scene/World.hpp"

namespace {

using eng::TouchPhase;

// Touch screens hand a lifted finger's id to the next touch, so a finger lifted and put down again
// within one frame comes back under the same id.
TEST(FingerIdReuse, ATouchUnderTheIdOfAFingerLiftedThisFrameBeginsTheFrameAfter) {
    eng::World w;
    auto& in = w.service<eng::Input>();
    in.fingerDown(0, {100, 100});
    w.frame(1.0f / 60);

    in.fingerUp(0, {100, 100});
    in.fingerDown(0, {300, 400});
    in.fingerMove(0, {310, 410});
    w.frame(1.0f / 60);
    ASSERT_NE(in.finger(0), nullptr);
    EXPECT_EQ(in.finger(0)->phase, TouchPhase::Ended) << "the old touch ends first";
    EXPECT_EQ(in.finger(0)->position, glm::vec2(100, 100));

    w.frame(1.0f / 60);
    const eng::Finger* f = in.finger(0);
    ASSERT_NE(f, nullptr) << "the new touch is not lost";
    EXPECT_EQ(f->phase, TouchPhase::Began);
    EXPECT_EQ(f->startPosition, glm::vec2(300, 400));
    EXPECT_EQ(f->position, glm::vec2(310, 410)) << "with the moves that came after it";

    in.fingerMove(0, {320, 420});
    w.frame(1.0f / 60);
    EXPECT_EQ(in.finger(0)->phase, TouchPhase::Moved);
}

} // namespace
