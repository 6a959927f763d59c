/*
 * Feeds raw finger and key events to the input service of a fresh world and checks what it reports
 * once a frame has run. Events pushed between two frames are taken in together by the next one.
 * Phases and key presses then describe that frame alone, so the order of pushes and frames is what
 * these tests pin down.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.hpp"
#include "engine/scene/World.hpp"

namespace {

using eng::TouchPhase;

TEST(Input, FingerGoesThroughItsPhasesOneFrameAtATime) {
    eng::World w;
    auto& in = w.service<eng::Input>();
    in.fingerDown(0, {100, 200});
    EXPECT_TRUE(in.fingers().empty()) << "raw events wait for the next frame";

    // For each row push runs first, then one frame, then finger 0 must show this phase and
    // position.
    struct Step {
        void (*push)(eng::Input&);
        TouchPhase phase;
        glm::vec2 position;
    };
    const Step steps[] = {
        {[](eng::Input&) {}, TouchPhase::Began, {100, 200}},
        {[](eng::Input&) {}, TouchPhase::Stationary, {100, 200}},
        {[](eng::Input& i) { i.fingerMove(0, {110, 190}); }, TouchPhase::Moved, {110, 190}},
        {[](eng::Input&) {}, TouchPhase::Stationary, {110, 190}},
        {[](eng::Input& i) { i.fingerUp(0, {120, 180}); }, TouchPhase::Ended, {120, 180}},
    };
    for (const auto& s : steps) {
        s.push(in);
        w.frame(1.0f / 60);
        const eng::Finger* f = in.finger(0);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->phase, s.phase);
        EXPECT_EQ(f->position, s.position);
        // The start position stays at the first touch through the move and the lift.
        EXPECT_EQ(f->startPosition, glm::vec2(100, 200));
    }
    w.frame(1.0f / 60);
    EXPECT_EQ(in.finger(0), nullptr) << "an ended finger is gone the frame after";
}

TEST(Input, TwoFingersAndATapWithinOneFrame) {
    eng::World w;
    auto& in = w.service<eng::Input>();
    in.fingerDown(1, {10, 10});
    in.fingerDown(2, {20, 20});
    in.fingerMove(2, {25, 25});   // moved in the frame it began: still Began, at the new place
    w.frame(1.0f / 60);
    ASSERT_EQ(in.fingers().size(), 2u);
    EXPECT_EQ(in.finger(2)->phase, TouchPhase::Began);
    EXPECT_EQ(in.finger(2)->position, glm::vec2(25, 25));

    // Down and up arrive before a frame has run; the finger must still show for one frame, as
    // Ended, or polling code would miss the tap.
    in.fingerDown(3, {30, 30});
    in.fingerUp(3, {31, 31});
    w.frame(1.0f / 60);
    ASSERT_NE(in.finger(3), nullptr);
    EXPECT_EQ(in.finger(3)->phase, TouchPhase::Ended);
}

TEST(Input, KeysAreDownForOneFrameHeldUntilReleased) {
    eng::World w;
    auto& in = w.service<eng::Input>();
    in.keyDown("M");
    w.frame(1.0f / 60);
    EXPECT_TRUE(in.getKeyDown("M"));
    EXPECT_TRUE(in.getKey("M"));
    in.keyDown("M");   // a repeat while held is not a new press
    w.frame(1.0f / 60);
    EXPECT_FALSE(in.getKeyDown("M"));
    EXPECT_TRUE(in.getKey("M"));
    in.keyUp("M");
    w.frame(1.0f / 60);
    EXPECT_FALSE(in.getKey("M"));
    EXPECT_TRUE(in.getKeyUp("M"));
    w.frame(1.0f / 60);
    EXPECT_FALSE(in.getKeyUp("M"));
}

} // namespace
