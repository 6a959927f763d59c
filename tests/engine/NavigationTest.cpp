/*
 * Checks pathfinding, and the agents that walk by it, in small worlds made of boxes. Sources mark
 * boxes as ground or obstacle, build() turns them into a mesh, and calculatePath(), nearestPoint()
 * and the agents then work on that mesh, so a test places its sources first, builds next and only
 * then asks. Agents walk as frames are run, which is why the walking tests step the world in loops
 * with a frame limit. The last tests give several worlds one data directory and follow the mesh
 * file from one build to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/navigation/NavMeshSource.hpp"
#include "engine/navigation/NavMeshSurface.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Storage.hpp"

namespace {

// Loop limits count these steps: 60 * 15 frames are 15 seconds of game time.
constexpr float kFrame = 1.0f / 60.0f;

// A 40 × 40 square of ground with a wall across the middle, from z = -10 to z = 10.
class NavigationFixture : public ::testing::Test {
protected:
    // Leaves the mesh unbuilt so that a test can add sources of its own first. The ground's centre
    // is half its thickness down, which puts its top at y = 0; the wall, 3 high with its centre at
    // 1.5, stands on that.
    void SetUp() override {
        source("Ground", {0, -0.5f, 0}, {40, 1, 40}, true);
        source("Wall", {0, 1.5f, 0}, {1, 3, 20}, false);
    }
    eng::GameObject* source(const char* name, glm::vec3 pos, glm::vec3 scale, bool walkable) {
        eng::GameObject* o = world.createObject(name);
        o->transform().setPosition(pos);
        o->transform().setLocalScale(scale);
        o->addComponent<eng::NavMeshSource>()->walkable = walkable;
        return o;
    }
    // Speed, stopping distance and the rest keep their defaults unless the test sets them on the
    // returned agent.
    eng::NavMeshAgent* agent(glm::vec3 pos) {
        eng::GameObject* o = world.createObject("Agent");
        o->transform().setPosition(pos);
        return o->addComponent<eng::NavMeshAgent>();
    }
    // Is a point inside the wall's footprint, grown by a margin?
    static bool inWall(glm::vec3 p, float margin) { return std::abs(p.x) < 0.5f + margin && std::abs(p.z) < 10 + margin; }
    eng::NavMesh& nav() { return world.service<eng::NavMesh>(); }

    // Each test gets a fixture of its own, so no mesh or agent carries over from one test to the
    // next.
    eng::World world;
};

using NavigationMesh = NavigationFixture;
using NavigationAgents = NavigationFixture;

TEST_F(NavigationMesh, APathsCornersGoAroundAnObstacle) {
    ASSERT_TRUE(nav().build());
    EXPECT_GT(nav().polygonCount(), 0u);
    // The straight line between these points meets x = 0 at z = (2 - 3) / 2 = -0.5, in the middle
    // of the wall, so a path that ignored the obstacle would fail below.
    const eng::NavMeshPath path = nav().calculatePath({-5, 0, 2}, {5, 0, -3});
    ASSERT_EQ(path.status, eng::NavMeshPath::Status::Complete);
    ASSERT_GE(path.corners.size(), 3u);   // at least one turn at an end of the wall
    EXPECT_LT(glm::distance(path.corners.front(), glm::vec3(-5, 0, 2)), 0.3f);
    EXPECT_LT(glm::distance(path.corners.back(), glm::vec3(5, 0, -3)), 0.3f);
    // Corners alone could all be clear while a leg between two of them cuts through the wall, so
    // each leg is sampled at steps of a fiftieth of its length.
    for (std::size_t i = 0; i + 1 < path.corners.size(); ++i)
        for (float t = 0; t <= 1; t += 0.02f) {
            const glm::vec3 p = glm::mix(path.corners[i], path.corners[i + 1], t);
            ASSERT_FALSE(inWall(p, 0.3f)) << "segment " << i << " crosses the wall at " << p.x << ", " << p.z;
        }

    EXPECT_FALSE(nav().calculatePath({-5, 0, 0}, {100, 0, 0}).corners.size());   // far off the mesh
}

// A second wall leaves a gap of 2 at the north end of the first, 10 wide open at the south end.
// Walkers take the gap; a wide vehicle's path goes round the south end, clear of the wall by the
// wide radius, once the mesh is made with one (without, it gets the walkers' path).
TEST_F(NavigationMesh, AWideVehiclesPathKeepsOutOfAGapTooTightForIt) {
    // It reaches the edge of the ground at z = 20, so there is no way round its north end.
    source("North wall", {0, 1.5f, 16}, {1, 3, 8}, false);   // z 12 to 20: the gap is z 10 to 12
    using For = eng::NavPathFor;
    struct Case { float wideRadius; For who; bool throughGap; };
    // With no wide radius a vehicle falls back to the walkers' mesh. At 1.5 it would need 3 units
    // of width, more than the gap's 2, while a walker must be unaffected by the second mesh.
    const Case cases[] = {{0, For::WideVehicle, true}, {1.5f, For::Walker, true}, {1.5f, For::WideVehicle, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("wide radius " + std::to_string(c.wideRadius) + (c.who == For::Walker ? ", a walker" : ", a vehicle"));
        eng::NavMeshBuildSettings settings;
        settings.wideAgentRadius = c.wideRadius;
        ASSERT_TRUE(nav().build(settings));
        EXPECT_EQ(nav().hasWideMesh(), c.wideRadius > 0);
        ASSERT_TRUE(nav().nearestPoint({0, 0, 11}, 0.5f)) << "the gap stays walkable";
        // Both ends lie level with the middle of the gap, so going through is by far the shortest
        // way and only a closed gap can force the detour.
        const eng::NavMeshPath path = nav().calculatePath({-5, 0, 11}, {5, 0, 11}, c.who);
        ASSERT_EQ(path.status, eng::NavMeshPath::Status::Complete);
        // Where the path crosses the line of the walls.
        std::optional<float> crossing;
        for (std::size_t i = 0; i + 1 < path.corners.size(); ++i) {
            const glm::vec3 a = path.corners[i], b = path.corners[i + 1];
            // Interpolates z at x = 0. From (-1, -12) to (1, -14) in x and z that is -12 + (-2) *
            // 1 / 2 = -13. The differing signs also guarantee b.x - a.x is not zero. If a path
            // crossed more than once, the last crossing would count.
            if ((a.x < 0) != (b.x < 0)) crossing = a.z + (b.z - a.z) * (0 - a.x) / (b.x - a.x);
        }
        ASSERT_TRUE(crossing);
        if (c.throughGap) {
            EXPECT_GT(*crossing, 10);
            EXPECT_LT(*crossing, 12);
        } else {
            // The wall ends at z = -10 and the radius is 1.5; the remaining 0.1 is tolerance.
            EXPECT_LT(*crossing, -10 - 1.4f) << "round the south end, a wide radius from the wall";
        }
    }
}

TEST_F(NavigationMesh, NearestPointLiesOnTheGroundAndOutsideObstacles) {
    ASSERT_TRUE(nav().build());
    // Starts one unit above open ground: the answer must drop to the surface without shifting
    // sideways.
    const auto above = nav().nearestPoint({3, 1.0f, 4});
    ASSERT_TRUE(above);
    EXPECT_NEAR(above->x, 3, 0.01f);
    EXPECT_NEAR(above->y, 0, 0.05f);
    EXPECT_NEAR(above->z, 4, 0.01f);
    const auto nearWall = nav().nearestPoint({0, 0, 0}, 3.0f);   // the wall's middle: the mesh keeps off it
    ASSERT_TRUE(nearWall);
    // Half the wall's thickness plus the clearance kept for an agent's body. The ends of the wall
    // are 10 away, beyond the reach of 3, so the point found has to be off to one side in x.
    EXPECT_GE(std::abs(nearWall->x), 0.5f + 0.4f);
    // A reach of 0.5 gets no further than the wall's own face, where there is no mesh; the next
    // check is 20 up with a reach of 2.
    EXPECT_FALSE(nav().nearestPoint({0, 0, 0}, 0.5f));
    EXPECT_FALSE(nav().nearestPoint({0, 20, 0}, 2.0f));
}

TEST_F(NavigationMesh, WithoutWalkableGroundNothingIsBuilt) {
    // A world of its own, because the fixture's already holds walkable ground.
    eng::World w;
    w.createObject("Wall")->addComponent<eng::NavMeshSource>()->walkable = false;
    EXPECT_FALSE(w.service<eng::NavMesh>().build());
    EXPECT_FALSE(w.service<eng::NavMesh>().isBuilt());
    EXPECT_FALSE(w.service<eng::NavMesh>().calculatePath({0, 0, 0}, {1, 0, 0}).corners.size());
}

TEST_F(NavigationAgents, WalkAroundAWallAndStopWithinTheStoppingDistance) {
    ASSERT_TRUE(nav().build());
    eng::NavMeshAgent* a = agent({-5, 0, 0});
    a->stoppingDistance = 1.0f;
    a->speed = 6;
    ASSERT_TRUE(a->setDestination({5, 0, 0}));
    EXPECT_TRUE(a->hasPath());
    bool wentAround = false;
    std::vector<glm::vec3> trail;
    // The way round is roughly 24 units, about four seconds at speed 6, so the limit only ends the
    // loop for an agent that never arrives.
    for (int i = 0; i < 60 * 15 && a->hasPath(); ++i) {
        world.frame(kFrame);
        const glm::vec3 p = a->transform().position();
        trail.push_back(p);
        ASSERT_FALSE(inWall(p, 0.2f)) << "frame " << i << " at " << p.x << ", " << p.z;
        // Either end of the wall will do: start and goal lie level with its middle, so both ways
        // are equally long.
        wentAround = wentAround || std::abs(p.z) > 10;
    }
    EXPECT_FALSE(a->hasPath());
    EXPECT_TRUE(wentAround);
    const glm::vec3 end = a->transform().position();
    EXPECT_LE(glm::distance(end, glm::vec3(5, 0, 0)), 1.0f + 0.05f);
    for (int i = 0; i < 30; ++i) world.frame(kFrame);   // and stays there
    EXPECT_LT(glm::distance(a->transform().position(), end), 0.05f);
    EXPECT_LT(glm::length(a->velocity()), 0.01f);
    // It turned toward where it went: the way it came over its last half second.
    ASSERT_GT(trail.size(), 30u);
    // The last trail entry is the end position itself, so this spans 29 frames of movement. The
    // agent must have moved in them, as a zero vector cannot be normalized.
    const glm::vec3 lastStretch = glm::normalize(end - trail[trail.size() - 30]);
    // A dot product of 0.9 allows about 26 degrees between the two directions.
    EXPECT_GT(glm::dot(a->transform().forward(), lastStretch), 0.9f);
}

TEST_F(NavigationAgents, StoppedKeepsTheDestinationAndDisablingForgetsIt) {
    ASSERT_TRUE(nav().build());
    // At z = 12 the way to the goal passes beyond the wall's end at z = 10, so the walk is a
    // straight 10 units.
    eng::NavMeshAgent* a = agent({-5, 0, 12});
    a->setDestination({5, 0, 12});
    for (int i = 0; i < 30; ++i) world.frame(kFrame);
    a->setStopped(true);
    // Gives the agent a second to come to rest before its position is taken as the reference.
    for (int i = 0; i < 60; ++i) world.frame(kFrame);
    const glm::vec3 held = a->transform().position();
    for (int i = 0; i < 10; ++i) world.frame(kFrame);
    EXPECT_LT(glm::distance(a->transform().position(), held), 1e-3f);
    EXPECT_TRUE(a->hasPath());
    a->setStopped(false);
    for (int i = 0; i < 60 * 8 && a->hasPath(); ++i) world.frame(kFrame);
    EXPECT_LT(glm::distance(a->transform().position(), glm::vec3(5, 0, 12)), 0.15f);

    // Disabled, moved by code and enabled again: it stands where it was put, with no path.
    a->setDestination({-5, 0, 12});
    a->setEnabled(false);
    EXPECT_FALSE(a->hasPath());
    EXPECT_FALSE(a->setDestination({0, 0, 12}));   // a disabled agent takes no orders
    a->transform().setPosition({8, 0, -8});
    // The agent has to take up the new position from the transform; resuming from where it was
    // disabled would pull it back.
    a->setEnabled(true);
    for (int i = 0; i < 10; ++i) world.frame(kFrame);
    EXPECT_LT(glm::distance(a->transform().position(), glm::vec3(8, 0, -8)), 0.05f);
    EXPECT_TRUE(a->isOnNavMesh());

    // The target floats 0.7 above the ground and the agent must land on the surface, at y = 0.
    EXPECT_TRUE(a->warp({-8, 0.7f, -8}));
    EXPECT_LT(glm::distance(a->transform().position(), glm::vec3(-8, 0, -8)), 0.05f);
    // The ground ends at z = 20, so no mesh is near this goal and the order is refused.
    EXPECT_FALSE(a->setDestination({0, 0, 100}));

    // A warp far off the mesh fails and leaves the agent on its way.
    ASSERT_TRUE(a->setDestination({-8, 0, 8}));
    EXPECT_FALSE(a->warp({0, 0, 100}));
    EXPECT_TRUE(a->hasPath());
    for (int i = 0; i < 60 * 8 && a->hasPath(); ++i) world.frame(kFrame);
    EXPECT_FALSE(a->hasPath());
    EXPECT_LT(glm::distance(a->transform().position(), glm::vec3(-8, 0, 8)), 0.15f);
}

TEST_F(NavigationAgents, CatchUpWithAGoalSetAnewEveryFrame) {
    ASSERT_TRUE(nav().build());
    eng::NavMeshAgent* chaser = agent({-5, 0, -12});
    chaser->speed = 5;
    chaser->stoppingDistance = 1;
    glm::vec3 quarry(-15, 0, 15);
    for (int i = 0; i < 60 * 10; ++i) {
        // At 1.5 units a second the quarry goes from x = -15 to 0 in the ten seconds, so the cap
        // at 15 is not reached and it is still walking when the distance is checked.
        quarry.x = std::min(15.0f, quarry.x + 1.5f * kFrame);   // walks off along the far side
        // A new order each frame must not cost the agent its speed, or it would never get going.
        chaser->setDestination(quarry);
        world.frame(kFrame);
    }
    EXPECT_LE(glm::distance(chaser->transform().position(), quarry), 1.1f);
}

TEST_F(NavigationAgents, AUnitWithABodyWalksOnTheGroundWithoutSinkingOrBouncing) {
    // The mesh only guides the agent; the body needs a collider under it to rest on.
    world.findObject("Ground")->addComponent<eng::BoxCollider>();
    ASSERT_TRUE(nav().build());
    eng::NavMeshAgent* a = agent({-5, 0, 12});
    auto* capsule = a->gameObject().addComponent<eng::CapsuleCollider>();
    // The object's origin travels at ground height, so the capsule is raised to stand above it
    // rather than around it.
    capsule->setCenter({0, 1, 0});
    auto* rb = a->gameObject().addComponent<eng::Rigidbody>();
    // Keeps contacts with the ground from tipping the capsule over.
    rb->freezeRotationX = rb->freezeRotationY = rb->freezeRotationZ = true;
    a->setDestination({5, 0, 12});
    // Each starts on the wrong side of the expected height so that the first frame replaces it: at
    // y = 0, lowest drops from 1 and highest rises from -1.
    float lowest = 1, highest = -1;
    for (int i = 0; i < 60 * 5; ++i) {
        world.frame(kFrame);
        lowest = std::min(lowest, a->transform().position().y);
        highest = std::max(highest, a->transform().position().y);
    }
    EXPECT_LT(glm::distance(a->transform().position(), glm::vec3(5, 0, 12)), 0.15f);
    EXPECT_GT(lowest, -0.05f);
    EXPECT_LT(highest, 0.05f);
}

TEST(NavigationLevelData, ASurfaceBuildsTheMeshWhenTheLevelStarts) {
    // Here the boxes get their size from colliders instead of scale. The road's top is again at y
    // = 0, and the shop covers x and z from -3 to 3, right across the unit's straight way from x =
    // -8 to 8.
    auto content = eng::Content::fromFiles({{"scenes/TestNavScene.json", R"({"objects": [
        {"name": "Town", "components": [{"type": "NavMeshSurface", "fields": {"agentRadius": 0.4, "cellSize": 0.25}}],
         "children": [
           {"name": "Road", "transform": {"position": [0, -0.5, 0]},
            "components": [{"type": "BoxCollider", "fields": {"size": [30, 1, 30]}}, {"type": "NavMeshSource"}]},
           {"name": "Shop", "transform": {"position": [0, 2, 0]},
            "components": [{"type": "BoxCollider", "fields": {"size": [6, 4, 6]}},
                           {"type": "NavMeshSource", "fields": {"walkable": false}}]}]},
        {"name": "Unit", "transform": {"position": [-8, 0, 0]},
         "components": [{"type": "NavMeshAgent", "fields": {"speed": 5, "stoppingDistance": 0.5, "radius": 0.4}}]}
    ]})"}});
    eng::World w({1, content});
    w.loadSceneNow("TestNavScene");
    // No test code calls build(): the surface has done it by the end of this first frame, and the
    // unit needs the mesh before it can take a destination.
    w.frame(kFrame);
    auto& nav = w.service<eng::NavMesh>();
    ASSERT_TRUE(nav.isBuilt());
    EXPECT_EQ(nav.settings().agentRadius, 0.4f);
    auto* unit = w.findObject("Unit")->getComponent<eng::NavMeshAgent>();
    unit->setDestination({8, 0, 0});
    for (int i = 0; i < 60 * 10 && unit->hasPath(); ++i) w.frame(kFrame);
    EXPECT_LE(glm::distance(unit->transform().position(), glm::vec3(8, 0, 0)), 0.55f);
}

// The mesh kept in the data directory: read back, it is the mesh the build made; a damaged file or
// other geometry builds afresh.
class NavigationCache : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "getaway-navcache-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so pattern holds the real
        // directory afterwards. A directory for each test keeps their cache files apart.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A world with the fixture's ground and a wall (moved along x by `wallX`), built with the cache
    // in `dir` (or without one).
    struct Run {
        eng::World world;
        // Kept for the test to assert on, since gtest's ASSERT macros cannot be used in a
        // constructor.
        bool built = false;
        Run(const std::filesystem::path* cacheDir, float wallX) {
            // Has to come before build(), which looks for a kept mesh there and writes a new one.
            if (cacheDir) world.service<eng::Storage>().setDataDir(*cacheDir);
            place("Ground", {0, -0.5f, 0}, {40, 1, 40}, true);
            place("Wall", {wallX, 1.5f, 0}, {1, 3, 20}, false);
            built = world.service<eng::NavMesh>().build();
        }
        void place(const char* name, glm::vec3 pos, glm::vec3 scale, bool walkable) {
            eng::GameObject* o = world.createObject(name);
            o->transform().setPosition(pos);
            o->transform().setLocalScale(scale);
            o->addComponent<eng::NavMeshSource>()->walkable = walkable;
        }
        eng::NavMesh& nav() { return world.service<eng::NavMesh>(); }
    };
    // The directory is listed in no particular order, so front() is only meaningful once the count
    // is known to be one.
    std::vector<std::filesystem::path> cacheFiles() const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".cache") out.push_back(e.path());
        return out;
    }

    std::filesystem::path dir;
};

TEST_F(NavigationCache, TheMeshReadBackIsTheMeshBuilt) {
    // Built without a data directory, this is the mesh that the cached one is measured against.
    Run reference(nullptr, 0);
    ASSERT_TRUE(reference.built);
    EXPECT_FALSE(reference.nav().loadedFromCache());

    Run first(&dir, 0);
    ASSERT_TRUE(first.built);
    EXPECT_FALSE(first.nav().loadedFromCache());
    ASSERT_EQ(cacheFiles().size(), 1u);

    Run second(&dir, 0);
    ASSERT_TRUE(second.built);
    EXPECT_TRUE(second.nav().loadedFromCache());
    // Comparing all bytes catches differences that the polygon count or a single path could miss.
    EXPECT_EQ(second.nav().toBytes(), reference.nav().toBytes());
    EXPECT_EQ(second.nav().polygonCount(), reference.nav().polygonCount());
    const eng::NavMeshPath want = reference.nav().calculatePath({-5, 0, 2}, {5, 0, -3});
    const eng::NavMeshPath got = second.nav().calculatePath({-5, 0, 2}, {5, 0, -3});
    EXPECT_EQ(got.status, want.status);
    EXPECT_EQ(got.corners, want.corners);
}

TEST_F(NavigationCache, ADamagedFileOrOtherGeometryIsBuiltAfresh) {
    const std::string reference = Run(nullptr, 0).nav().toBytes();
    ASSERT_TRUE(Run(&dir, 0).built);
    ASSERT_EQ(cacheFiles().size(), 1u);
    const std::filesystem::path file = cacheFiles().front();
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    // The xor with a nonzero value is sure to change the byte, whatever it was; the last case
    // keeps the length and spoils everything else.
    const Case cases[] = {
        {"a byte changed inside a tile", [](std::string& b) { b[b.size() / 2] = char(b[b.size() / 2] ^ 0x5a); }},
        {"cut short", [](std::string& b) { b.resize(b.size() - 100); }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"not a mesh", [](std::string& b) { b.assign(b.size(), 'x'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so damage does not add up.
        std::string bytes(reference);
        c.damage(bytes);
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the next world reads it. Truncating matters for the shorter cases, which would
        // otherwise keep the old tail.
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        Run run(&dir, 0);
        ASSERT_TRUE(run.built);
        EXPECT_FALSE(run.nav().loadedFromCache());
        EXPECT_EQ(run.nav().toBytes(), reference);
        EXPECT_TRUE(Run(&dir, 0).nav().loadedFromCache());   // the build wrote a good file over it
    }

    Run moved(&dir, 3);   // the level's geometry changed: its own mesh, beside the other
    ASSERT_TRUE(moved.built);
    EXPECT_FALSE(moved.nav().loadedFromCache());
    EXPECT_NE(moved.nav().toBytes(), reference);
    // The earlier mesh must not be overwritten, so going back to the old geometry can still use
    // it.
    EXPECT_EQ(cacheFiles().size(), 2u);
}

// Level after level of new scenery: the folder keeps the meshes used last, the one read back at
// every start among them, and nothing of the folder's other files goes.
TEST_F(NavigationCache, TheFolderKeepsOnlyTheMeshesUsedLast) {
    std::ofstream(dir / "progress.save") << "kept";
    // Shares the extension of the mesh files, so cacheFiles() counts it although the cleanup must
    // leave it alone.
    std::ofstream(dir / "navmesh-notours.cache") << "kept";
    ASSERT_TRUE(Run(&dir, 0).built);
    const std::size_t kept = eng::NavMesh::kCachedMeshFiles;
    // Each step puts the wall somewhere new and so adds a mesh, then reads the one for x = 0 to
    // mark it as just used. At the end that one and the newest kept - 1 others remain, which means
    // those of steps 1 to 5 are gone.
    for (std::size_t i = 1; i <= kept + 4; ++i) {
        ASSERT_TRUE(Run(&dir, 0.25f * float(i)).built);
        EXPECT_TRUE(Run(&dir, 0).nav().loadedFromCache()) << "used after each new one, so never the oldest";
    }
    EXPECT_EQ(cacheFiles().size(), kept + 1);   // and the file that only looks like one
    // Must follow the count above, because this run builds the missing mesh again and writes its
    // file.
    EXPECT_FALSE(Run(&dir, 0.25f).nav().loadedFromCache()) << "the first of the others went";
    EXPECT_TRUE(Run(&dir, 0.25f * float(kept + 4)).nav().loadedFromCache());
    EXPECT_TRUE(std::filesystem::exists(dir / "progress.save"));
    EXPECT_TRUE(std::filesystem::exists(dir / "navmesh-notours.cache"));
}

} // namespace
