#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/GameObject.hpp"
#include "engine/scene/Transform.hpp"
#include "engine/scene/World.hpp"
#include "tests/GlmExpect.hpp"

namespace {

constexpr float kEps = 1e-4f;

// Two quaternions for the same turn (q and -q are the same rotation).
void expectSameTurn(const glm::quat& got, const glm::quat& want) {
    EXPECT_NEAR(std::abs(glm::dot(got, want)), 1.0f, kEps);
}

class Transforms : public ::testing::Test {
protected:
    void SetUp() override {
        parent = w.createObject("Parent");
        parent->transform().setPosition({1, 2, 3});
        parent->transform().setEulerAngles({0, 90, 0});
        parent->transform().setLocalScale({2, 2, 2});
        child = w.createObject("Child", parent);
    }
    eng::World w;
    eng::GameObject* parent = nullptr;
    eng::GameObject* child = nullptr;
};

TEST_F(Transforms, LocalAndWorldRoundTripUnderARotatedScaledParent) {
    eng::Transform& t = child->transform();
    t.setLocalPosition({1, 0, 0});
    // Scaled by 2, then turned 90 degrees about y: +x becomes -z.
    expectNear(t.position(), {1, 2, 1});
    expectNear(t.lossyScale(), {2, 2, 2});

    t.setPosition({4, -1, 7});
    expectNear(t.position(), {4, -1, 7});
    expectNear(parent->transform().transformPoint(t.localPosition()), {4, -1, 7});
    expectNear(parent->transform().inverseTransformPoint(t.position()), t.localPosition());

    const glm::quat turn = eng::Transform::fromEuler({20, 30, 40});
    t.setRotation(turn);
    expectSameTurn(t.rotation(), turn);
    expectSameTurn(parent->transform().rotation() * t.localRotation(), turn);
    expectNear(t.forward(), turn * glm::vec3(0, 0, 1));

    // A grandchild of a non-uniformly scaled parent still round-trips its position.
    parent->transform().setLocalScale({2, 1, 0.5f});
    eng::Transform& g = w.createObject("Grandchild", child)->transform();
    g.setPosition({-3, 5, 2});
    expectNear(g.position(), {-3, 5, 2});
    expectNear(g.transformDirection(g.inverseTransformDirection({0, 1, 0})), {0, 1, 0});
}

TEST_F(Transforms, SetParentKeepsTheWorldPlacementOrTheLocalOne) {
    eng::GameObject* loose = w.createObject("Loose");
    loose->transform().setPosition({5, 0, 0});
    loose->transform().setEulerAngles({0, 30, 0});
    const glm::vec3 pos = loose->transform().position();
    const glm::quat rot = loose->transform().rotation();

    loose->setParent(parent, true);
    EXPECT_EQ(loose->parent(), parent);
    EXPECT_EQ(parent->children().back(), loose);
    expectNear(loose->transform().position(), pos);
    expectSameTurn(loose->transform().rotation(), rot);
    expectNear(loose->transform().lossyScale(), {1, 1, 1});
    expectNear(loose->transform().localScale(), {0.5f, 0.5f, 0.5f});

    loose->setParent(nullptr, true);
    expectNear(loose->transform().position(), pos);
    EXPECT_EQ(w.roots().back(), loose);

    // Without keeping the world placement the local one stays and the object moves with the parent.
    loose->setParent(parent, false);
    expectNear(loose->transform().localPosition(), pos);
    expectNear(loose->transform().position(), parent->transform().transformPoint(pos));
    expectSameTurn(loose->transform().rotation(), parent->transform().rotation() * rot);

    // Cycles are refused.
    parent->setParent(loose, true);
    EXPECT_EQ(parent->parent(), nullptr);
}

TEST_F(Transforms, SetParentCarriesTheActiveFlagOfTheNewParent) {
    eng::GameObject* asleep = w.createObject("Asleep");
    asleep->setActive(false);
    child->setParent(asleep, true);
    EXPECT_FALSE(child->activeInHierarchy());
    child->setParent(parent, true);
    EXPECT_TRUE(child->activeInHierarchy());
}

TEST(TransformEuler, DegreesAppliedZThenXThenY) {
    eng::World w;
    eng::Transform& t = w.createObject("T")->transform();
    struct Case {
        glm::vec3 euler;
        glm::vec3 forward, right;
    };
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},    // a turn to the right about y
        {{90, 0, 0}, {0, -1, 0}, {1, 0, 0}},    // pitched down about x
        {{0, 0, 90}, {0, 0, 1}, {0, 1, 0}},     // rolled about z
        {{90, 0, 90}, {0, -1, 0}, {0, 0, 1}},   // z first, then x: the right axis ends up forward
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << ", " << c.euler.y << ", " << c.euler.z);
        t.setEulerAngles(c.euler);
        expectNear(t.forward(), c.forward);
        expectNear(t.right(), c.right);
        expectNear(t.up(), glm::cross(c.forward, c.right));
    }
}

TEST(TransformEuler, ReadBackInZeroTo360) {
    eng::World w;
    eng::Transform& t = w.createObject("T")->transform();
    struct Case {
        glm::vec3 set, read;
    };
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-30, 200, 45}, {330, 200, 45}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 360, 0}, {0, 0, 0}},
        {{45, 0, -10}, {45, 0, 350}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set.x << ", " << c.set.y << ", " << c.set.z);
        t.setEulerAngles(c.set);
        glm::vec3 got = t.eulerAngles();
        for (int i = 0; i < 3; ++i)
            if (got[i] > 359.99f) got[i] -= 360.0f;   // 359.9999 and 0 are the same angle
        expectNear(got, c.read, 1e-2f);
        expectNear(t.localEulerAngles(), t.eulerAngles(), 1e-2f);
    }
    // Straight down: y and z turn about the same axis; whatever comes back is the same turn.
    t.setEulerAngles({90, 30, 20});
    expectSameTurn(eng::Transform::fromEuler(t.eulerAngles()), t.rotation());
}

TEST(TransformEuler, SetForwardAndLookAtTurnTheForwardAxis) {
    eng::World w;
    eng::GameObject* base = w.createObject("Base");
    base->transform().setEulerAngles({0, 45, 0});
    eng::Transform& t = w.createObject("Eye", base)->transform();
    t.setForward({1, 0, 0});
    expectNear(t.forward(), {1, 0, 0});
    expectNear(t.up(), {0, 1, 0});
    t.setForward({0, 0, 0});   // ignored
    expectNear(t.forward(), {1, 0, 0});
    t.setPosition({0, 0, 0});
    t.lookAt({0, 3, 4});
    expectNear(t.forward(), {0, 0.6f, 0.8f});
    EXPECT_GT(t.up().y, 0.0f);
}

// Counts what an object's watcher is told.
struct CountingWatcher : eng::ObjectWatcher {
    int told = 0;
    void objectChanged(eng::GameObject&) override { ++told; }
};

// The world placement is kept between changes: every change up the chain must reach it, and the
// change count must grow, and the object's watchers be told, exactly for the transforms whose
// placement it touched.
TEST_F(Transforms, KeptWorldPlacementFollowsEveryChangeUpTheChainAndCountsIt) {
    eng::GameObject* grandchild = w.createObject("Grandchild", child);
    eng::GameObject* other = w.createObject("Other");
    child->transform().setLocalPosition({1, 0, 0});
    grandchild->transform().setLocalPosition({0, 0, 1});
    // What walking up the chain gives, computed afresh.
    auto expected = [](const eng::GameObject* o) {
        glm::mat4 m(1);
        for (; o; o = o->parent()) m = o->transform().localMatrix() * m;
        return glm::vec3(m[3]);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool childChanges, grandchildChanges;
    };
    const Case cases[] = {
        {"the parent moves", [&] { parent->transform().setPosition({5, 0, 0}); }, true, true},
        {"the parent turns", [&] { parent->transform().rotate(glm::vec3(0, 1, 0), 30.0f); }, true, true},
        {"the parent is scaled", [&] { parent->transform().setLocalScale({1, 3, 1}); }, true, true},
        {"the grandchild moves", [&] { grandchild->transform().translate({0, 1, 0}); }, false, true},
        {"the child goes under another object", [&] { child->setParent(other); }, true, true},
        {"the old parent moves", [&] { parent->transform().setPosition({-5, 0, 0}); }, false, false},
        {"the new parent moves", [&] { other->transform().setPosition({0, 7, 0}); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t childBefore = child->transform().changeCount();
        const std::uint64_t grandchildBefore = grandchild->transform().changeCount();
        CountingWatcher childWatcher, grandchildWatcher;
        child->watch(&childWatcher);
        grandchild->watch(&grandchildWatcher);
        c.change();
        child->unwatch(&childWatcher);
        grandchild->unwatch(&grandchildWatcher);
        EXPECT_EQ(child->transform().changeCount() != childBefore, c.childChanges);
        EXPECT_EQ(grandchild->transform().changeCount() != grandchildBefore, c.grandchildChanges);
        EXPECT_EQ(childWatcher.told > 0, c.childChanges);
        EXPECT_EQ(grandchildWatcher.told > 0, c.grandchildChanges);
        expectNear(child->transform().position(), expected(child));
        expectNear(grandchild->transform().position(), expected(grandchild));
        expectNear(glm::vec3(grandchild->transform().localToWorld()[3]), expected(grandchild));
    }
}

// A watcher hears of a new layer, not of the same one set again, and of its object's moves until
// it stops watching.
TEST_F(Transforms, AWatcherHearsOfLayerChangesAndMovesWhileItWatches) {
    CountingWatcher watcher;
    child->watch(&watcher);
    child->setLayer(3);
    EXPECT_EQ(watcher.told, 1);
    child->setLayer(3);
    EXPECT_EQ(watcher.told, 1);
    child->transform().position();   // read: the next move is told again
    parent->transform().translate({1, 0, 0});
    EXPECT_EQ(watcher.told, 2);
    child->unwatch(&watcher);
    child->transform().position();
    child->setLayer(4);
    child->transform().translate({1, 0, 0});
    EXPECT_EQ(watcher.told, 2);
}

} // namespace
