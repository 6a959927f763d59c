/*
 * Checks the life of objects in a world: hook order, physics steps, activation, destruction and
 * scene loading. Probe components append a line for each hook to one shared journal, while the
 * tests drive the world frame by frame. Calling take() returns the lines and empties the journal,
 * so each comparison covers what happened since the previous call. Some tests call it just to
 * discard the lines from their own setup. Several small fixtures are aliases of one class, which
 * gives the tests separate group names with the same helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"

namespace {

using Lines = std::vector<std::string>;

// The list is returned by reference, so the hooks append to the same object that take() empties.
Lines& journal() {
    static Lines lines;
    return lines;
}

// std::exchange hands the old lines to the caller and leaves an empty list in their place.
Lines take() { return std::exchange(journal(), {}); }

// Physics steps go into the journal only where a test looks at them.
bool& journalSteps() {
    static bool on = false;
    return on;
}

// Writes every hook it hears into the journal as "<object>.<hook>".
class TestHookProbe : public eng::Component {
public:
    int value = 0;   // scene-set, to tell a rebuilt object from a kept one
    int frames = 0, steps = 0;
    // Both lists read the same deltaTime. During a physics step it holds the fixed step length,
    // and during onFrame the scaled length of the frame.
    std::vector<float> stepDeltas, frameDeltas;
    // Lets a test act in the middle of the frame hooks, when probes later in the order have not
    // been called yet.
    std::function<void(TestHookProbe&)> onFrameDo;

protected:
    void note(const char* hook) { journal().push_back(gameObject().name() + "." + hook); }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onStart() override { note("start"); }
    void onPhysicsStep() override {
        // The number of steps in a frame depends on accumulated time, so their lines would disturb
        // tests that compare whole frames. The counter and the deltas below are kept either way.
        if (journalSteps()) note("step");
        ++steps;
        stepDeltas.push_back(world().time().deltaTime);
    }
    void onFrame() override {
        note("frame");
        ++frames;
        frameDeltas.push_back(world().time().deltaTime);
        // Runs after the note and the counters, so the probe's own frame line precedes the lines
        // the callback causes.
        if (onFrameDo) onFrameDo(*this);
    }
    void onLateFrame() override { note("late"); }
    void onGui() override { note("gui"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
};

// Without hooks or fields, this type writes nothing to the journal; tests use it to check lookup
// by type and what remains on an object.
class TestOtherProbe : public eng::Component {};

} // namespace

GETAWAY_COMPONENT(TestHookProbe, field("value", &TestHookProbe::value));
GETAWAY_COMPONENT(TestOtherProbe);

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override { journal().clear(); }
    void TearDown() override {
        journal().clear();
        // The switch is static and would otherwise stay on for the tests that follow.
        journalSteps() = false;
    }

    // On an active object the create and enable hooks run inside addComponent, so their lines are
    // in the journal when this returns.
    eng::GameObject* probed(eng::World& w, const std::string& name, eng::GameObject* parent = nullptr) {
        eng::GameObject* o = w.createObject(name, parent);
        o->addComponent<TestHookProbe>();
        return o;
    }
    static TestHookProbe* probe(eng::GameObject* o) { return o->getComponent<TestHookProbe>(); }
    static void frames(eng::World& w, int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) w.frame(dt);
    }
    // Hooks of one object only, for checks among many probes.
    static Lines of(const Lines& all, const std::string& name) {
        Lines out;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The dot keeps "A" from also matching lines of "A1".
        for (const auto& l : all)
            if (l.rfind(name + ".", 0) == 0) out.push_back(l);
        return out;
    }
};

using WorldHooks = WorldFixture;

TEST_F(WorldHooks, RunInOrderAcrossCreationStartStepsFramesAndLateFrames) {
    journalSteps() = true;
    eng::World w;
    // Two probes show that each hook runs for both objects before the next hook begins.
    probed(w, "A");
    probed(w, "B");
    EXPECT_EQ(take(), (Lines{"A.create", "A.enable", "B.create", "B.enable"}));

    w.frame(0.015f);   // the accumulator holds 0.015 s: no physics step yet
    EXPECT_EQ(take(), (Lines{"A.start", "B.start", "A.frame", "B.frame", "A.late", "B.late", "A.gui", "B.gui"}));

    w.frame(0.015f);   // 0.03 s: one step, 0.01 s carried over
    EXPECT_EQ(take(), (Lines{"A.step", "B.step", "A.frame", "B.frame", "A.late", "B.late", "A.gui", "B.gui"}));

    w.frame(0.035f);   // 0.045 s: two steps before the frame hooks
    // The second step begins after both objects have had the first. Two steps of 0.02 s leave
    // 0.005 s in the accumulator.
    EXPECT_EQ(take(), (Lines{"A.step", "B.step", "A.step", "B.step", "A.frame", "B.frame", "A.late", "B.late",
                             "A.gui", "B.gui"}));
}

TEST_F(WorldHooks, PhysicsStepsComeFromAnAccumulatorWithACapPerFrame) {
    struct Case {
        const char* what;
        float timeScale;
        std::vector<float> frames;
        int steps;
    };
    const std::vector<float> second(60, kFrame);
    // With steps of 0.02 s, one second gives 50 and half speed 25. Two frames of 0.05 s give 5,
    // because 0.01 s left from the first helps to fill a third step in the second. A frame of 1 s
    // would need 50 steps but runs 8, and the short frame after it adds one, not eight more.
    const std::vector<Case> cases = {
        {"one second at 60 fps", 1.0f, second, 50},
        {"half speed", 0.5f, second, 25},
        {"paused", 0.0f, second, 0},
        {"remainders carry over", 1.0f, {0.05f, 0.05f}, 5},
        {"a long frame is capped", 1.0f, {1.0f}, 8},
        {"and does not spiral afterwards", 1.0f, {1.0f, kFrame}, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case starts with an empty accumulator, so no remainder passes from
        // one case to the next.
        eng::World w;
        auto* p = probe(probed(w, "P"));
        w.time().timeScale = c.timeScale;
        for (float dt : c.frames) w.frame(dt);
        EXPECT_EQ(p->steps, c.steps);
        // The time scale changes how many steps run, not how long each one is.
        for (float d : p->stepDeltas) EXPECT_FLOAT_EQ(d, 0.02f);
        // The sizes must match before the loop below indexes both lists together.
        ASSERT_EQ(p->frameDeltas.size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) EXPECT_FLOAT_EQ(p->frameDeltas[i], c.frames[i] * c.timeScale);
        EXPECT_EQ(w.time().frameCount, std::int64_t(c.frames.size()));
        // Unscaled time takes the full frame lengths, also when the world is paused or the physics
        // steps are capped.
        EXPECT_NEAR(w.time().unscaledTime, std::accumulate(c.frames.begin(), c.frames.end(), 0.0), 1e-4);
    }
}

TEST_F(WorldHooks, LoadedSceneRunsEveryCreationHookBeforeAnyEnableOrStart) {
    auto content = eng::Content::fromFiles({{"scenes/TestHookScene.json", R"({"objects": [
        {"name": "A", "components": [{"type": "TestHookProbe"}],
         "children": [{"name": "A1", "components": [{"type": "TestHookProbe"}]},
                      {"name": "Asleep", "active": false, "components": [{"type": "TestHookProbe"}]}]},
        {"name": "B", "components": [{"type": "TestHookProbe"}]},
        {"name": "C", "components": [{"type": "TestHookProbe", "enabled": false}]}
    ]})"}});
    eng::World w({1, content});
    w.loadSceneNow("TestHookScene");
    w.frame(kFrame);
    const Lines all = take();
    // Four of the five probes sit on active objects, so the first four lines must be their
    // creations, with A before its child A1. C belongs to them because a disabled component is
    // still created.
    const Lines firstFour = {all.begin(), all.begin() + 4};
    EXPECT_EQ(firstFour, (Lines{"A.create", "A1.create", "B.create", "C.create"}));
    EXPECT_EQ(of(all, "C"), (Lines{"C.create"}));       // disabled: created, nothing more
    EXPECT_EQ(of(all, "Asleep"), Lines{});             // inactive: not even created
    EXPECT_EQ(of(all, "A"), (Lines{"A.create", "A.enable", "A.start", "A.frame", "A.late", "A.gui"}));

    // The sleeping child wakes: created and enabled now, started at the next frame.
    w.findObject("A")->find("Asleep")->setActive(true);
    EXPECT_EQ(take(), (Lines{"Asleep.create", "Asleep.enable"}));
    w.frame(kFrame);
    EXPECT_EQ(of(take(), "Asleep"), (Lines{"Asleep.start", "Asleep.frame", "Asleep.late", "Asleep.gui"}));
}

TEST_F(WorldHooks, EnableAndDisableFollowActiveFlagsAndTheEnabledFlag) {
    eng::World w;
    eng::GameObject* a = probed(w, "A");
    // B is a child of A, so changes to A's active flag reach B as well, while changes to A's
    // component do not.
    eng::GameObject* b = probed(w, "B", a);
    w.frame(kFrame);
    take();

    a->setActive(false);
    EXPECT_EQ(take(), (Lines{"A.disable", "B.disable"}));
    EXPECT_FALSE(b->activeInHierarchy());
    // Deactivating the parent leaves the child's own flag set, which is how B can wake again
    // together with A.
    EXPECT_TRUE(b->activeSelf());
    w.frame(kFrame);
    EXPECT_EQ(take(), Lines{}) << "an inactive object gets no hooks";

    b->setActive(false);   // already out of the hierarchy: no second disable
    a->setActive(true);
    // B's own flag is off by now, so waking A brings back A alone.
    EXPECT_EQ(take(), (Lines{"A.enable"}));
    b->setActive(true);
    EXPECT_EQ(take(), (Lines{"B.enable"}));

    probe(a)->setEnabled(false);
    EXPECT_EQ(take(), (Lines{"A.disable"}));
    w.frame(kFrame);
    // Disabling A's component stops that component; the object stays active and B keeps its hooks.
    EXPECT_EQ(take(), (Lines{"B.frame", "B.late", "B.gui"}));

    // Disabled while its object is inactive: waking the object leaves it disabled.
    a->setActive(false);
    EXPECT_EQ(take(), (Lines{"B.disable"}));
    a->setActive(true);
    EXPECT_EQ(take(), (Lines{"B.enable"}));
    probe(a)->setEnabled(true);
    EXPECT_EQ(take(), (Lines{"A.enable"}));
    // The one frame is the first. In the second frame A was inactive and in the third its
    // component was disabled.
    EXPECT_EQ(probe(a)->frames, 1);
}

TEST_F(WorldHooks, DisabledFromTheStartIsCreatedButStartsOnlyOnceEnabled) {
    eng::World w;
    eng::GameObject* o = w.createObject("D");
    // The component is built apart from the object so that it can be disabled before it is added;
    // adding it enabled would run the enable hook at once. After the move made is empty, so the
    // test continues with the pointer that addComponent returns.
    auto made = std::make_unique<TestHookProbe>();
    made->setEnabled(false);
    auto* p = static_cast<TestHookProbe*>(o->addComponent(std::move(made)));
    w.frame(kFrame);
    EXPECT_EQ(take(), (Lines{"D.create"}));
    p->setEnabled(true);
    // Enabling writes its line at once, but the start hook waits for the next frame.
    EXPECT_EQ(take(), (Lines{"D.enable"}));
    w.frame(kFrame);
    EXPECT_EQ(take(), (Lines{"D.start", "D.frame", "D.late", "D.gui"}));
}

TEST_F(WorldHooks, ComponentAddedDuringAFrameStartsBeforeItsFirstFrameHook) {
    eng::World w;
    auto* a = probe(probed(w, "A"));
    probed(w, "Z");
    take();
    a->onFrameDo = [](TestHookProbe& self) {
        self.onFrameDo = nullptr;
        self.world().createObject("New")->addComponent<TestHookProbe>();
    };
    w.frame(kFrame);
    // New is made between A's and Z's frame hooks. It is created and enabled on the spot but gets
    // no frame, late or gui call in this frame, since its start hook has not run.
    EXPECT_EQ(take(), (Lines{"A.start", "Z.start", "A.frame", "New.create", "New.enable", "Z.frame", "A.late",
                             "Z.late", "A.gui", "Z.gui"}));
    w.frame(kFrame);
    EXPECT_EQ(of(take(), "New"), (Lines{"New.start", "New.frame", "New.late", "New.gui"}));
}

using WorldDestroy = WorldFixture;

TEST_F(WorldDestroy, TakesEffectAtTheEndOfTheFrameAndRefsReadNullAfterwards) {
    eng::World w;
    eng::GameObject* doomed = probed(w, "Doomed");
    eng::GameObject* child = probed(w, "Child", doomed);
    eng::GameObject* keeper = probed(w, "Keeper");
    // An object, its child, a transform and a component are each held by a Ref, because the
    // destruction of one root must clear every kind of reference.
    eng::Ref<eng::GameObject> objRef = doomed, childRef = child;
    eng::Ref<eng::Transform> xfRef = &child->transform();
    eng::Ref<TestHookProbe> compRef = probe(doomed);
    probe(keeper)->onFrameDo = [doomed](TestHookProbe& self) {
        self.onFrameDo = nullptr;
        self.world().destroy(doomed);
    };
    take();
    w.frame(kFrame);
    const Lines all = take();
    // Destroyed during the frame hooks, it still hears the rest of the frame, then goes.
    EXPECT_EQ(of(all, "Doomed"), (Lines{"Doomed.start", "Doomed.frame", "Doomed.late", "Doomed.gui",
                                        "Doomed.disable", "Doomed.destroy"}));
    EXPECT_EQ(of(all, "Child").back(), "Child.destroy");
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(xfRef);
    EXPECT_EQ(compRef.get(), nullptr);
    // Comparing the whole list shows that Doomed has left the roots and that its child was not
    // moved up in its place.
    EXPECT_EQ(w.roots(), std::vector<eng::GameObject*>{keeper});
    // The remaining component is Keeper's probe; the transforms are not part of this count.
    EXPECT_EQ(w.componentCount(), 1u);
}

TEST_F(WorldDestroy, ComponentAloneLeavesItsObject) {
    eng::World w;
    eng::GameObject* o = probed(w, "O");
    // The second component shows that neither the object nor its other parts go along with the
    // probe.
    o->addComponent<TestOtherProbe>();
    eng::Ref<TestHookProbe> ref = probe(o);
    w.frame(kFrame);
    take();
    w.destroy(probe(o));
    EXPECT_TRUE(ref) << "not before the end of the frame";
    w.frame(kFrame);
    // The list has no start line because that hook ran in the first frame. The probe still gets
    // the whole of this frame before it is disabled and destroyed.
    EXPECT_EQ(of(take(), "O"), (Lines{"O.frame", "O.late", "O.gui", "O.disable", "O.destroy"}));
    EXPECT_FALSE(ref);
    ASSERT_EQ(o->components().size(), 1u);
    EXPECT_NE(o->getComponent<TestOtherProbe>(), nullptr);
}

TEST_F(WorldDestroy, ComponentQueuedWhileItsObjectGoesAtOnce) {
    eng::World w;
    eng::GameObject* o = probed(w, "O");
    w.destroy(probe(o));
    w.destroyNow(o);   // frees the queued component before the end of the frame
    w.frame(kFrame);
    // One disable and one destroy show that the queued request did not act on the component a
    // second time. Start and frame are absent because the object went before its first frame.
    EXPECT_EQ(take(), (Lines{"O.create", "O.enable", "O.disable", "O.destroy"}));
    EXPECT_TRUE(w.roots().empty());
}

TEST_F(WorldDestroy, DelayedDestroyWaitsScaledSeconds) {
    struct Case {
        float timeScale;
        int framesAlive;   // frames after which it is still there; one more and it is gone
    };
    // One second is 60 frames of 1/60 s, so the object survives 59 and goes in the next. At half
    // speed the same delay takes 120 frames.
    for (const Case c : {Case{1.0f, 59}, Case{0.5f, 119}}) {
        SCOPED_TRACE(c.timeScale);
        eng::World w;
        w.time().timeScale = c.timeScale;
        // A Ref is used because the test looks at the object after its removal, when a plain
        // pointer could not be tested.
        eng::Ref<eng::GameObject> ref = probed(w, "Later");
        w.destroy(ref.get(), 1.0f);
        frames(w, c.framesAlive);
        ASSERT_TRUE(ref);
        EXPECT_EQ(of(take(), "Later").back(), "Later.gui");
        w.frame(kFrame);
        EXPECT_FALSE(ref);
        EXPECT_EQ(take().back(), "Later.destroy");
    }
    eng::World paused;
    paused.time().timeScale = 0;
    eng::Ref<eng::GameObject> ref = paused.createObject("Frozen");
    paused.destroy(ref.get(), 0.1f);
    // These 120 frames are 2 s of real time, well beyond the delay of 0.1 s, but they add no
    // scaled time.
    frames(paused, 120);
    EXPECT_TRUE(ref) << "a delayed destroy waits scaled time";
}

TEST_F(WorldDestroy, DelayedDestroyOfAnObjectAlreadyGoneIsDropped) {
    eng::World w;
    eng::GameObject* o = w.createObject("Twice");
    // Two requests are pending for one object. The second removes it at the end of the first
    // frame, while this one falls due about 30 frames later, within the 60 run below.
    w.destroy(o, 0.5f);
    w.destroy(o);
    w.frame(kFrame);
    EXPECT_TRUE(w.roots().empty());
    frames(w, 60);   // the pending delayed destroy must not touch the freed object
    EXPECT_TRUE(w.roots().empty());
}

using WorldScenes = WorldFixture;

TEST_F(WorldScenes, ReloadKeepsPersistentObjectsAndRebuildsTheRest) {
    auto content = eng::Content::fromFiles({{"scenes/TestReload.json", R"({"objects": [
        {"name": "Keeper", "persistent": true, "components": [{"type": "TestHookProbe", "fields": {"value": 1}}]},
        {"name": "Thing", "components": [{"type": "TestHookProbe", "fields": {"value": 2}}],
         "children": [{"name": "Handle", "transform": {"position": [0, 1, 0]}}]}
    ]})"}});
    eng::World w({1, content});
    w.loadSceneNow("TestReload");
    // A plain pointer is enough for Keeper, which survives the reload; Thing is held by a Ref
    // because it will be destroyed.
    eng::GameObject* keeper = w.findObject("Keeper");
    eng::Ref<eng::GameObject> oldThing = w.findObject("Thing");
    eng::GameObject* runtime = w.createObject("MadeByCode");
    eng::GameObject* kept = w.createObject("KeptByCode");
    // Does from code what "persistent" does in the scene file. MadeByCode gets no such call and
    // must disappear.
    w.keepAcrossLoads(kept);
    eng::Ref<eng::GameObject> runtimeRef = runtime;
    w.frame(kFrame);
    // The values now differ from the file's 1 and 2, so each probe shows later whether it was kept
    // (10) or built again (2).
    probe(keeper)->value = 10;
    probe(oldThing)->value = 20;
    oldThing->find("Handle")->transform().setLocalPosition({5, 5, 5});
    take();

    w.reloadActiveScene();   // takes effect at the end of the frame
    EXPECT_TRUE(oldThing);
    w.frame(kFrame);
    const Lines all = take();
    EXPECT_EQ(w.activeScene(), "TestReload");
    EXPECT_FALSE(oldThing);
    EXPECT_FALSE(runtimeRef);
    // The old and the new Thing share a name, so both appear in this list. The old one finishes
    // its frame and is destroyed before the new one is created, and the new one's start waits for
    // the next frame.
    EXPECT_EQ(of(all, "Thing"), (Lines{"Thing.frame", "Thing.late", "Thing.gui", "Thing.disable", "Thing.destroy",
                                       "Thing.create", "Thing.enable"}));

    // The kept objects carry on untouched; the scene file's Keeper is built again beside the old one
    // (a singleton in it sees the old instance and removes itself).
    const auto& roots = w.roots();
    EXPECT_NE(std::find(roots.begin(), roots.end(), keeper), roots.end());
    EXPECT_NE(std::find(roots.begin(), roots.end(), kept), roots.end());
    EXPECT_EQ(probe(keeper)->value, 10);
    // One frame ran before the reload and one ended with it, so the count was not reset.
    EXPECT_EQ(probe(keeper)->frames, 2);
    int keepers = 0;
    // Counting by type finds both Keepers, where findObject would return a single object.
    for (auto* p : w.findObjectsOfType<TestHookProbe>())
        if (p->gameObject().name() == "Keeper") ++keepers;
    EXPECT_EQ(keepers, 2);

    eng::GameObject* thing = w.findObject("Thing");
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(probe(thing)->value, 2);
    // The handle was moved to (5, 5, 5) before the reload, so this position comes from the file.
    EXPECT_EQ(thing->find("Handle")->transform().localPosition(), glm::vec3(0, 1, 0));
    w.frame(kFrame);
    EXPECT_EQ(of(take(), "Thing").front(), "Thing.start");
}

TEST_F(WorldScenes, FindsObjectsAndComponentsByTypeNameAndTag) {
    eng::World w;
    eng::GameObject* a = probed(w, "A");
    eng::GameObject* b = probed(w, "B", a);
    b->setTag("Enemy");
    eng::GameObject* c = probed(w, "C");
    c->setActive(false);
    EXPECT_EQ(w.findObjectOfType<TestHookProbe>(), probe(a));
    // C is left out because its object is inactive; passing true in the next check brings the
    // count to three.
    EXPECT_EQ(w.findObjectsOfType<TestHookProbe>(), (std::vector<TestHookProbe*>{probe(a), probe(b)}));
    EXPECT_EQ(w.findObjectsOfType<TestHookProbe>(true).size(), 3u);
    EXPECT_EQ(w.findObjectOfType<TestOtherProbe>(), nullptr);
    // The search by name also reaches children: B is not a root but sits under A.
    EXPECT_EQ(w.findObject("B"), b);
    EXPECT_EQ(w.findObject("C"), nullptr) << "only active objects are found by name";
    EXPECT_EQ(w.findObjectsWithTag("Enemy"), std::vector<eng::GameObject*>{b});
    EXPECT_EQ(a->find("B"), b);
}

} // namespace
