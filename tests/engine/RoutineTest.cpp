/*
 * Tests how coroutine routines started on a component behave as the world advances frame by frame.
 * A host component offers small routines that write "what@frame" lines to its log, and its engine
 * hooks can run a callback or add trace lines. A test starts routines either between frames or
 * from inside a hook, steps the world with a fixed delta, then compares the log with exact frame
 * numbers. Frame numbers count from the world's creation, so the place where a routine is started
 * decides the expected values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/World.hpp"

namespace {

using Lines = std::vector<std::string>;
// At this step a wait of one second ends in frame 60 and one of half a second in frame 30; the
// expected frame numbers below rest on it.
constexpr float kFrame = 1.0f / 60.0f;

class TestRoutineHost : public eng::Component {
public:
    Lines log;
    bool traceHooks = false;
    bool ready = false;
    int checks = 0;
    // Set these before the frame that should run them. onFrameDo runs again in each frame until it
    // is cleared.
    std::function<void(TestRoutineHost&)> onStartDo, onFrameDo;

    // "what@N": N is the frame it happened in, counting from 1.
    void mark(const std::string& what) { log.push_back(what + "@" + std::to_string(world().time().frameCount + 1)); }
    // The "@" is part of the match, so "child" cannot match a longer word that begins with it.
    // Calling rfind with position 0 tests the start of the line alone.
    bool has(const std::string& what) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(what + "@", 0) == 0; });
    }

    eng::Routine waitScaled(double s) {
        co_await eng::seconds(s);
        mark("scaled");
    }
    eng::Routine waitReal(double s) {
        co_await eng::realSeconds(s);
        mark("real");
    }
    // Waits before it marks, so n marks fall in n successive frames and none at the moment of
    // starting.
    eng::Routine ticks(int n) {
        for (int i = 0; i < n; ++i) {
            co_await eng::nextFrame();
            mark("tick");
        }
    }
    eng::Routine atEndOfFrame() {
        co_await eng::endOfFrame();
        mark("end of frame");
    }
    eng::Routine afterStep() {
        co_await eng::physicsStep();
        mark("after step");
    }
    eng::Routine whenReady() {
        co_await eng::until([this] {
            // Counts evaluations of the condition, which lets a test see how often the scheduler
            // polls and that polling ends once the condition holds.
            ++checks;
            return ready;
        });
        mark("ready");
    }
    eng::Routine child(int n) {
        for (int i = 0; i < n; ++i) {
            co_await eng::nextFrame();
            mark("child");
        }
    }
    eng::Routine parent() {
        mark("parent begins");
        co_await child(2);
        mark("parent resumes");
    }
    // The text is taken by value so that the coroutine frame owns it. A reference to the temporary
    // built from a literal would dangle after the first wait.
    eng::Routine withArgs(int n, double wait, std::string text) {
        co_await eng::seconds(wait);
        for (int i = 0; i < n; ++i) co_await eng::nextFrame();
        mark(text + " " + std::to_string(n));
    }
    eng::Routine deactivateSelf() {
        co_await eng::nextFrame();
        gameObject().setActive(false);
        mark("went dark");   // runs on to its next wait, then stops
        co_await eng::nextFrame();
        mark("never");
    }

protected:
    void onStart() override {
        if (onStartDo) onStartDo(*this);
    }
    void onPhysicsStep() override {
        if (traceHooks) mark("step");
    }
    void onFrame() override {
        if (traceHooks) mark("frame");
        if (onFrameDo) onFrameDo(*this);
    }
    void onLateFrame() override {
        if (traceHooks) mark("late");
    }
};

// Counts frames through a shared counter; the coroutine frame holds one reference to it, so the use
// count tells whether the routine's frame still exists.
eng::Routine countFrames(std::shared_ptr<int> count) {
    // Has no end of its own, so the reference in count is released only when the coroutine frame
    // is destroyed.
    for (;;) {
        co_await eng::nextFrame();
        ++*count;
    }
}

} // namespace

GETAWAY_COMPONENT(TestRoutineHost);

namespace {

// GoogleTest builds a new fixture for each test, so w starts at frame zero every time.
class Routines : public ::testing::Test {
protected:
    TestRoutineHost* host(const std::string& name = "Host") {
        return w.createObject(name)->addComponent<TestRoutineHost>();
    }
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) w.frame(dt);
    }
    eng::World w;
};

TEST_F(Routines, ScaledWaitsFollowTheTimeScaleAndRealWaitsDoNot) {
    struct Case {
        float timeScale;
        int framesBefore;   // the scaled wait of one second has not ended after these frames...
        int doneAt;         // ...and ends in this one (0: not while paused)
    };
    // At scale 0.5 a frame adds 1/120 of a scaled second, so the wait needs 120 frames, while the
    // real wait still ends in frame 60.
    for (const Case c : {Case{1.0f, 59, 60}, Case{0.5f, 119, 120}, Case{0.0f, 600, 0}}) {
        SCOPED_TRACE(c.timeScale);
        // Each case needs a world of its own: with a shared one the frame count would run on and
        // "real@60" would fit the first case only.
        eng::World world;
        auto* h = world.createObject("Host")->addComponent<TestRoutineHost>();
        world.time().timeScale = c.timeScale;
        h->startRoutine(h->waitScaled(1.0));
        h->startRoutine(h->waitReal(1.0));
        for (int i = 0; i < c.framesBefore; ++i) world.frame(kFrame);
        EXPECT_FALSE(h->has("scaled"));
        if (c.doneAt) {
            world.frame(kFrame);
            EXPECT_EQ(std::count(h->log.begin(), h->log.end(), "scaled@" + std::to_string(c.doneAt)), 1);
            EXPECT_EQ(std::count(h->log.begin(), h->log.end(), "real@60"), 1) << "real seconds ignore the time scale";
        } else {
            EXPECT_EQ(std::count(h->log.begin(), h->log.end(), "real@60"), 1) << "real seconds ignore the time scale";
            world.time().timeScale = 1;   // unpaused, the remaining second runs
            // The 600 paused frames added nothing to the scaled wait, so a whole second is left:
            // 59 frames are too few and the 60th ends it.
            for (int i = 0; i < 59; ++i) world.frame(kFrame);
            EXPECT_FALSE(h->has("scaled"));
            world.frame(kFrame);
            EXPECT_TRUE(h->has("scaled"));
        }
    }
}

TEST_F(Routines, NextFrameResumesInTheFollowingFrameWhereverItWasStarted) {
    auto* inHook = host("InHook");
    // The start hook runs during frame 1, so the first tick comes in frame 2.
    inHook->onStartDo = [](TestRoutineHost& h) { h.startRoutine(h.ticks(3)); };
    auto* outside = host("Outside");
    outside->startRoutine(outside->ticks(2));   // between frames: the next frame is frame 1
    frames(4);
    EXPECT_EQ(inHook->log, (Lines{"tick@2", "tick@3", "tick@4"}));
    EXPECT_EQ(outside->log, (Lines{"tick@1", "tick@2"}));
    outside->startRoutine(outside->ticks(1));
    frames(1);
    EXPECT_EQ(outside->log.back(), "tick@5");
}

TEST_F(Routines, EndOfFrameAndPhysicsStepWaits) {
    auto* h = host();
    h->traceHooks = true;
    h->onFrameDo = [](TestRoutineHost& self) {
        // Cleared so that the pair of routines starts once. Otherwise frame 2 would start another
        // pair and add a second "end of frame" line.
        self.onFrameDo = nullptr;
        self.startRoutine(self.afterStep());
        self.startRoutine(self.atEndOfFrame());
    };
    frames(2, 0.01f);   // a physics step every second frame
    // Fixes the order within a frame: the step hook, routines waiting on the step, the frame hook,
    // the late hook, then routines waiting on the end of the frame.
    EXPECT_EQ(h->log, (Lines{"frame@1", "late@1", "end of frame@1", "step@2", "after step@2", "frame@2", "late@2"}));

    // Paused: no physics steps, so a step wait never ends; the end of a frame still comes.
    w.time().timeScale = 0;
    h->traceHooks = false;
    h->log.clear();
    h->startRoutine(h->afterStep());
    h->startRoutine(h->atEndOfFrame());
    frames(30, 0.01f);
    EXPECT_EQ(h->log, (Lines{"end of frame@3"}));
}

TEST_F(Routines, UntilChecksItsConditionOnceAFrame) {
    auto* h = host();
    h->startRoutine(h->whenReady());
    frames(3);
    EXPECT_FALSE(h->has("ready"));
    EXPECT_EQ(h->checks, 3);
    h->ready = true;
    frames(2);
    EXPECT_EQ(h->log, (Lines{"ready@4"}));
    // The check in frame 4 succeeds and ends the routine, so frame 5 adds none.
    EXPECT_EQ(h->checks, 4);
}

TEST_F(Routines, AwaitingAnotherRoutineWaitsUntilItEnds) {
    auto* h = host();
    eng::RoutineHandle handle;
    h->onStartDo = [&handle](TestRoutineHost& self) { handle = self.startRoutine(self.parent()); };
    frames(3);
    // The child ends in frame 3, and the parent may resume then or one frame later; either state
    // passes here.
    EXPECT_TRUE(h->isRunning(handle) || h->has("parent resumes"));
    frames(2);
    // An ASSERT, because the lines below index the log and must not run if it is shorter.
    ASSERT_EQ(h->log.size(), 4u);
    EXPECT_EQ(Lines(h->log.begin(), h->log.begin() + 3), (Lines{"parent begins@1", "child@2", "child@3"}));
    // The parent goes on once the child has ended: in that frame's pass or the next one.
    EXPECT_TRUE(h->log[3] == "parent resumes@3" || h->log[3] == "parent resumes@4") << h->log[3];
    EXPECT_FALSE(h->isRunning(handle));
}

TEST_F(Routines, StoppingAParentStopsTheChildItWaitsOn) {
    auto* h = host();
    eng::RoutineHandle handle = h->startRoutine(h->parent());
    frames(1);
    // Started between frames, the child's first wait ends in frame 1, not in frame 2 as in the
    // test above.
    EXPECT_EQ(h->log, (Lines{"parent begins@1", "child@1"}));
    h->stopRoutine(handle);
    EXPECT_FALSE(handle);
    frames(5);
    EXPECT_EQ(h->log.size(), 2u);
    // Zero shows that the child was removed along with its parent and not left waiting.
    EXPECT_EQ(w.routines().count(), 0u);
}

TEST_F(Routines, RoutineWithArgumentsKeepsThemAcrossWaits) {
    auto* h = host();
    h->startRoutine(h->withArgs(3, 0.5, "go"));
    frames(40);
    // Half a second ends in frame 30, then three frames more.
    EXPECT_EQ(h->log, (Lines{"go 3@33"}));
}

TEST_F(Routines, HandleTellsWhetherItRunsAndStopsIt) {
    auto* h = host();
    eng::RoutineHandle waiting = h->startRoutine(h->waitScaled(0.5));
    eng::RoutineHandle ticking = h->startRoutine(h->ticks(1));
    EXPECT_TRUE(h->isRunning(waiting));
    EXPECT_TRUE(w.isRunning(ticking));
    h->stopRoutine(waiting);
    EXPECT_FALSE(waiting);
    // Twice the 30 frames the stopped wait needed, so its "scaled" line would have appeared by
    // now.
    frames(60);
    EXPECT_EQ(h->log, (Lines{"tick@1"}));
    EXPECT_FALSE(w.isRunning(ticking)) << "ended";
    EXPECT_FALSE(w.isRunning(eng::RoutineHandle{}));
}

TEST_F(Routines, DeactivationStopsThemAndDisablingDoesNot) {
    auto* dark = host("Dark");
    auto* disabled = host("Disabled");
    auto darkCount = std::make_shared<int>(0), disabledCount = std::make_shared<int>(0);
    dark->startRoutine(countFrames(darkCount));
    disabled->startRoutine(countFrames(disabledCount));
    frames(3);
    dark->gameObject().setActive(false);
    disabled->setEnabled(false);
    // Checked before another frame runs, so the coroutine frame must be gone as soon as setActive
    // returns. The one reference left is the test's own.
    EXPECT_EQ(darkCount.use_count(), 1) << "the stopped routine's frame is freed";
    frames(3);
    dark->gameObject().setActive(true);   // routines do not come back
    frames(3);
    EXPECT_EQ(*darkCount, 3);
    // Counts through all three groups of three frames, whereas the other counter stays at the 3 it
    // had when its object was deactivated.
    EXPECT_EQ(*disabledCount, 9);
}

TEST_F(Routines, RoutineThatDeactivatesItsOwnObjectRunsToItsNextWaitOnly) {
    auto* h = host();
    h->startRoutine(h->deactivateSelf());
    frames(4);
    EXPECT_EQ(h->log, (Lines{"went dark@1"}));
    EXPECT_EQ(w.routines().count(), 0u);
}

TEST_F(Routines, DestroyStopsThem) {
    auto* h = host();
    auto count = std::make_shared<int>(0);
    h->startRoutine(countFrames(count));
    // Far from done after the six frames run here, so the final count of zero must come from the
    // destruction.
    h->startRoutine(h->ticks(100));
    frames(2);
    w.destroy(&h->gameObject());
    frames(1);   // destroyed at the end of this frame, after its routines ran once more
    EXPECT_EQ(count.use_count(), 1);
    frames(3);
    // Two frames before destroy plus the one in which the object is still alive; the last three
    // add nothing.
    EXPECT_EQ(*count, 3);
    EXPECT_EQ(w.routines().count(), 0u);
}

TEST_F(Routines, NoneStartsOnAnInactiveObject) {
    auto* h = host("Sleeper");
    h->gameObject().setActive(false);
    // A refused start gives back a handle that tests false, and the world's log names the object.
    EXPECT_FALSE(h->startRoutine(h->ticks(1)));
    EXPECT_TRUE(w.log().contains("Sleeper"));
    EXPECT_EQ(w.routines().count(), 0u);
}

} // namespace
