/*
 * Steps small worlds and checks how bodies move, which contact hooks arrive in what order, and
 * what raycasts hit. Probe components write the hooks they hear to one journal shared by all
 * worlds; take returns the lines so far and empties it, so a test compares what happened since its
 * last take. A frame of kStep makes one physics step, and the exact line counts and speeds rest on
 * that. Many tests change an object by code and then query or step straight away, to show that the
 * physics does not work from an old copy of its placement or shape.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/LayerMask.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/ContentError.hpp"
#include "engine/scene/World.hpp"

namespace {

using Lines = std::vector<std::string>;

// A static inside the function is made on first use, so it does not depend on the order in which
// globals are set up. Sharing it lets probes in a test's own local world write to the same list as
// the fixture's.
Lines& contactJournal() {
    static Lines lines;
    return lines;
}

// Writes every contact hook it hears as "<object>.<hook>(<other object>)".
class TestContactProbe : public eng::Component {
public:
    std::function<void(eng::Collider& other)> whenEntered;   // runs after the note of a trigger enter

protected:
    // The other side is named by the object that holds the collider, not by its body: the floor
    // under a van notes the van's child, as in "Floor.collisionEnter(Hull)".
    void note(const char* hook, eng::Collider& other) {
        contactJournal().push_back(gameObject().name() + "." + hook + "(" + other.gameObject().name() + ")");
    }
    void onTriggerEnter(eng::Collider& o) override {
        // Written before the callback, which may destroy the other object and may cause further
        // hooks; their lines must follow this one.
        note("triggerEnter", o);
        if (whenEntered) whenEntered(o);
    }
    void onTriggerStay(eng::Collider& o) override { note("triggerStay", o); }
    void onTriggerExit(eng::Collider& o) override { note("triggerExit", o); }
    void onCollisionEnter(eng::Collider& o) override { note("collisionEnter", o); }
    void onCollisionExit(eng::Collider& o) override { note("collisionExit", o); }
};

// A component with a layer mask set in level data.
class TestGroundProbe : public eng::Component {
public:
    eng::LayerMask groundLayers;
};

} // namespace

GETAWAY_COMPONENT(TestContactProbe);
// Registering the field under this key is what lets level data name the component and set its
// mask.
GETAWAY_COMPONENT(TestGroundProbe, field("groundLayers", &TestGroundProbe::groundLayers));

namespace {

constexpr float kStep = 0.02f;

class PhysicsFixture : public ::testing::Test {
protected:
    // Cleared here as well as in TearDown, because the world member is destroyed after TearDown
    // and could still write lines then.
    void SetUp() override { contactJournal().clear(); }
    void TearDown() override { contactJournal().clear(); }

    // Returns the lines and leaves an empty journal in one go.
    static Lines take() { return std::exchange(contactJournal(), {}); }

    // Without a Rigidbody the box is static; body() turns it into a moving one. Pass false for
    // probe where its lines would only be noise.
    eng::GameObject* box(const std::string& name, glm::vec3 pos, glm::vec3 size, bool probe = true) {
        eng::GameObject* o = world.createObject(name);
        o->transform().setPosition(pos);
        o->addComponent<eng::BoxCollider>()->setSize(size);
        if (probe) o->addComponent<TestContactProbe>();
        return o;
    }
    // The top of the floor is at y = 0, so a resting box of height 1 has its centre at 0.5.
    eng::GameObject* floor() { return box("Floor", {0, -0.5f, 0}, {20, 1, 20}); }
    eng::Rigidbody* body(eng::GameObject* o) { return o->addComponent<eng::Rigidbody>(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.frame(kStep);
    }
    eng::PhysicsWorld& physics() { return world.service<eng::PhysicsWorld>(); }

    eng::World world;
};

using PhysicsBodies = PhysicsFixture;
using PhysicsContacts = PhysicsFixture;
using PhysicsQueries = PhysicsFixture;

TEST_F(PhysicsBodies, FallOntoAStaticFloorAndComeToRestOnIt) {
    floor();
    struct Case {
        const char* what;
        float drop;
    };
    for (const Case& c : {Case{"box", 3.0f}, Case{"sphere", 1.0f}, Case{"capsule", 2.0f}}) {
        SCOPED_TRACE(c.what);
        eng::GameObject* o = world.createObject(c.what);
        // The shapes stay in the world after their case, so they stand 4 units apart and do not
        // land on one another.
        o->transform().setPosition({std::string(c.what) == "box" ? -4.0f : std::string(c.what) == "sphere" ? 0.0f : 4.0f, c.drop, 0});
        float halfHeight = 0.5f;
        if (std::string(c.what) == "box") o->addComponent<eng::BoxCollider>();
        else if (std::string(c.what) == "sphere") o->addComponent<eng::SphereCollider>();
        else {
            o->addComponent<eng::CapsuleCollider>();
            // The default capsule is 2 high, so its centre comes to rest at 1 instead of 0.5.
            halfHeight = 1.0f;
        }
        eng::Rigidbody* rb = body(o);
        // 150 steps are 3 seconds. The longest fall, 2.5 units, takes about 0.7 seconds under
        // earth gravity, and the rest is time to settle.
        steps(150);
        EXPECT_NEAR(o->transform().position().y, halfHeight, 0.03f);
        EXPECT_LT(glm::length(rb->velocity()), 0.05f);
    }
}

// Bullet keeps a pool of a few hundred contacts; a crowd touching the ground in more places than
// that still stands on it, the contacts past the pool taken from the heap.
TEST_F(PhysicsBodies, MoreContactsThanThePoolHoldsAllStillCollide) {
    box("Ground", {0, -0.5f, 0}, {100, 1, 100}, false);
    constexpr int kSide = 26;   // 676 spheres, each on the ground apart from the others
    std::vector<eng::GameObject*> spheres;
    for (int i = 0; i < kSide * kSide; ++i) {
        eng::GameObject* o = world.createObject("Sphere");
        // Column and row come from the remainder and the quotient. Sphere 27 is in column 1, row
        // 1, at x = z = 2 - 26 = -24. Spheres 1 wide at a spacing of 2 leave 1 unit free between
        // neighbours, so the ground is all they touch.
        o->transform().setPosition({float(i % kSide) * 2 - kSide, 0.6f, float(i / kSide) * 2 - kSide});
        o->addComponent<eng::SphereCollider>();
        body(o);
        spheres.push_back(o);
    }
    // Half a second is enough for the drop of 0.1 to end, and for a sphere without a contact to
    // fall well out of the tolerance.
    steps(25);
    int standing = 0;
    for (const eng::GameObject* o : spheres) standing += std::abs(o->transform().position().y - 0.5f) < 0.05f;
    EXPECT_EQ(standing, kSide * kSide);
}

TEST_F(PhysicsBodies, ABodyMovesWithTheCollidersOfItsChildrenAndTheirContactsReachItsObject) {
    floor();
    eng::GameObject* van = world.createObject("Van");
    van->transform().setPosition({0, 0.05f, 0});
    van->addComponent<TestContactProbe>();
    eng::Rigidbody* rb = body(van);
    eng::GameObject* hull = box("Hull", {0, 0, 0}, {2, 1, 4});
    // With false the hull keeps its local placement under the new parent instead of its place in
    // the world.
    hull->setParent(van, false);
    // Half the hull's height above the van's origin, so the underside is level with that origin
    // and the van rests at y = 0.
    hull->transform().setLocalPosition({0, 0.5f, 0});
    eng::GameObject* sensor = box("Sensor", {0, 0, 0}, {3, 1, 6}, false);
    sensor->getComponent<eng::BoxCollider>()->setTrigger(true);   // rides along, blocks nothing
    sensor->setParent(van, false);
    sensor->transform().setLocalPosition({0, 2, 0});
    // With the van at rest the sensor spans y 1.5 to 2.5 and the post 2.1 to 2.3, while the hull
    // ends at 1.
    box("Post", {0, 2.2f, 0}, {0.2f, 0.2f, 0.2f});   // inside the sensor, clear of the hull
    steps(100);
    EXPECT_NEAR(van->transform().position().y, 0.0f, 0.03f);   // the hull's underside rests on the floor
    EXPECT_NEAR(hull->transform().position().y, 0.5f, 0.03f);
    EXPECT_EQ(hull->getComponent<eng::BoxCollider>()->attachedRigidbody(), rb);
    Lines collisions, sensing;
    // Sorted into two lists, so the test does not depend on how collision and trigger lines
    // interleave.
    for (const std::string& l : take()) (l.find("collision") != std::string::npos ? collisions : sensing).push_back(l);
    // The hull's contact is told to the hull and then to the van that carries the body. One enter
    // each over 100 steps shows that resting does not count as a new contact.
    EXPECT_EQ(collisions, (Lines{"Floor.collisionEnter(Hull)", "Hull.collisionEnter(Floor)", "Van.collisionEnter(Floor)"}));
    ASSERT_GE(sensing.size(), 4u);   // the body's object hears its child trigger too
    // Compares the first enter and the first stay only, since stays repeat with each further step.
    // The sensor has no probe, so its own side is heard through the van.
    EXPECT_EQ(Lines(sensing.begin(), sensing.begin() + 4),
              (Lines{"Van.triggerEnter(Post)", "Post.triggerEnter(Sensor)", "Van.triggerStay(Post)", "Post.triggerStay(Sensor)"}));
}

TEST_F(PhysicsBodies, KinematicAndDynamicBodiesObeyATeleportByCode) {
    floor();
    eng::GameObject* kin = box("Kinematic", {0, 0.5f, 0}, {1, 1, 1});
    body(kin)->isKinematic = true;
    eng::GameObject* dyn = box("Dynamic", {5, 0.5f, 0}, {1, 1, 1});
    eng::Rigidbody* rb = body(dyn);
    steps(10);
    kin->transform().setPosition({-3, 2, 1});
    dyn->transform().setPosition({6, 0.5f, 3});
    // One step at 1 unit/s adds 0.02, which makes x 6.02. A body that kept its old placement would
    // still be near x = 5.
    rb->setVelocity({1, 0, 0});
    steps(1);
    // Compared exactly, because a kinematic body stays where code puts it and is not moved by the
    // simulation.
    EXPECT_EQ(kin->transform().position(), glm::vec3(-3, 2, 1));   // kinematic: not moved by gravity
    EXPECT_NEAR(dyn->transform().position().x, 6.02f, 1e-3f);     // teleported, velocity kept
    EXPECT_NEAR(dyn->transform().position().z, 3.0f, 1e-3f);
}

// A unit carried kinematically (in the van, walked out by code) that turns dynamic: it stands where it
// was put, unless code gave it a velocity meanwhile; it does not slide on with the way it was carried.
TEST_F(PhysicsBodies, AKinematicBodyThatTurnsDynamicStartsAtRestOrWithTheVelocityCodeGaveIt) {
    // Without gravity, any movement after the release comes from velocity left over or given.
    physics().setGravity({0, 0, 0});
    for (const glm::vec3 given : {glm::vec3(0), glm::vec3(0, 0, 2)}) {
        eng::GameObject* o = box("Carried", {0, 0, 0}, {1, 1, 1});
        eng::Rigidbody* rb = body(o);
        rb->setVelocity({3, 0, 0});   // moving as a dynamic body before it is carried
        steps(1);
        rb->isKinematic = true;
        for (int i = 1; i <= 10; ++i) {
            o->transform().setPosition({-0.25f * float(i), 0, 0});   // carried along -x at 12.5 units/s
            steps(1);
        }
        rb->isKinematic = false;
        // Skipped for the zero case, so that case shows the body starting at rest without being
        // told to.
        if (given != glm::vec3(0)) rb->setVelocity(given);
        const glm::vec3 at = o->transform().position();
        steps(5);
        const glm::vec3 moved = o->transform().position() - at;
        // If the carrying speed of 12.5 units/s lived on, five steps would show as 1.25 along x;
        // the old dynamic velocity of 3 would show as 0.3.
        EXPECT_NEAR(moved.x, 0.0f, 1e-4f) << "given " << given.z;
        EXPECT_NEAR(moved.z, given.z * 5 * kStep, 1e-4f);
        // Removed at once, or the next box would be carried into this one near x = -2.5.
        world.destroyNow(o);
    }
}

TEST_F(PhysicsBodies, RelativeForceActsInTheBodysOwnFrameAndConstraintsFreezeAxes) {
    physics().setGravity({0, 0, 0});
    eng::GameObject* van = box("Van", {0, 0, 0}, {1, 1, 1});
    van->transform().setEulerAngles({0, 90, 0});   // forward is now +x
    eng::Rigidbody* rb = body(van);
    rb->mass = 2;
    rb->freezeRotationX = rb->freezeRotationY = rb->freezeRotationZ = true;
    rb->addRelativeForce({0, 0, 100});   // one step of 100 N on 2 kg: 50 m/s² for 0.02 s
    steps(1);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-3f);
    EXPECT_NEAR(rb->velocity().z, 0.0f, 1e-3f);
    steps(1);   // the force lasted one step only
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-3f);

    // The freeze must hold against a velocity set directly as well as against an impulse.
    rb->freezePositionY = true;
    rb->setVelocity({0, 5, 0});
    rb->addForce({0, 100, 0}, eng::Rigidbody::ForceMode::Impulse);
    // Unfrozen, the body would move at 5 + 100 / 2 = 55 units/s and rise about 2.2 in these two
    // steps.
    steps(2);
    EXPECT_NEAR(van->transform().position().y, 0.0f, 1e-4f);
}

TEST_F(PhysicsBodies, DragSlowsABodyByOnePlusDragTimesTheStepEachStep) {
    physics().setGravity({0, 0, 0});
    eng::GameObject* o = box("Puck", {0, 0, 0}, {1, 1, 1});
    eng::Rigidbody* rb = body(o);
    rb->drag = 5;
    rb->setVelocity({10, 0, 0});
    steps(1);
    // The divisor is 1 + 5 * 0.02 = 1.1, which gives 9.09. Multiplying by 1 - 0.1 instead would
    // give 9.0, far outside the tolerance.
    EXPECT_NEAR(rb->velocity().x, 10.0f / 1.1f, 1e-3f);
}

TEST_F(PhysicsContacts, TriggerEnterStayAndExitArriveOnBothObjectsInOrder) {
    floor();
    eng::GameObject* zone = box("Zone", {0, 1, 0}, {2, 2, 2});
    zone->getComponent<eng::BoxCollider>()->setTrigger(true);
    eng::GameObject* runner = box("Runner", {-3, 1, 0}, {0.5f, 0.5f, 0.5f});
    eng::Rigidbody* rb = body(runner);
    rb->isKinematic = true;
    steps(2);
    take();   // the floor is static and the runner kinematic: no contact between them
    runner->transform().setPosition({0, 1, 0});
    // The first step inside brings the enter and the second one stay: the step of the enter
    // reports no stay as well. After the move out, the first step brings the exit and the second
    // is silent.
    steps(2);
    runner->transform().setPosition({3, 1, 0});
    steps(2);
    // The pair's first collider is the one registered first: the zone.
    EXPECT_EQ(take(), (Lines{"Zone.triggerEnter(Runner)", "Runner.triggerEnter(Zone)", "Zone.triggerStay(Runner)",
                             "Runner.triggerStay(Zone)", "Zone.triggerExit(Runner)", "Runner.triggerExit(Zone)"}));
}

TEST_F(PhysicsContacts, EndWithExitHooksWhenAnObjectGoesInsideTheVolume) {
    struct Case {
        const char* what;
        void (*end)(eng::World&, eng::GameObject* runner);
        Lines expected;
    };
    // An inactive or destroyed runner hears nothing more, so the zone alone gets the exit. A
    // disabled collider leaves its object active, and both sides are told.
    const Case cases[] = {
        {"deactivated", [](eng::World&, eng::GameObject* r) { r->setActive(false); }, {"Zone.triggerExit(Runner)"}},
        // A destroy takes effect at the end of the frame, after that frame's step.
        {"destroyed", [](eng::World& w, eng::GameObject* r) { w.destroy(r); },
         {"Zone.triggerStay(Runner)", "Runner.triggerStay(Zone)", "Zone.triggerExit(Runner)"}},
        {"collider disabled",
         [](eng::World&, eng::GameObject* r) { r->getComponent<eng::SphereCollider>()->setEnabled(false); },
         {"Zone.triggerExit(Runner)", "Runner.triggerExit(Zone)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::World w;
        eng::GameObject* zone = w.createObject("Zone");
        zone->addComponent<eng::BoxCollider>()->setTrigger(true);
        zone->addComponent<TestContactProbe>();
        eng::GameObject* runner = w.createObject("Runner");
        runner->addComponent<eng::SphereCollider>();
        runner->addComponent<TestContactProbe>();
        // Without gravity the runner stays at the origin, inside the zone, for the whole case.
        runner->addComponent<eng::Rigidbody>()->useGravity = false;
        for (int i = 0; i < 3; ++i) w.frame(kStep);
        // Three frames make one enter and two stays on each side.
        EXPECT_EQ(take(), (Lines{"Zone.triggerEnter(Runner)", "Runner.triggerEnter(Zone)", "Zone.triggerStay(Runner)",
                                 "Runner.triggerStay(Zone)", "Zone.triggerStay(Runner)", "Runner.triggerStay(Zone)"}));
        c.end(w, runner);
        w.frame(kStep);
        EXPECT_EQ(take(), c.expected);
        // Further frames must stay silent: the ended pair may not report its exit again or go on
        // with stays. The runner may be destroyed by now, so it is not touched here.
        for (int i = 0; i < 3; ++i) w.frame(kStep);
        EXPECT_EQ(take(), Lines{});
    }
}

TEST_F(PhysicsContacts, AHookThatTakesAnObjectAwayEndsItsContactsWithoutDanglingHooks) {
    struct Case {
        const char* what;
        void (*act)(eng::World&, eng::Collider& other);
        Lines expected;
    };
    // The zone hears the pair first, so its hook acts before the runner's turn. The runner's enter
    // is therefore missing from all three lists, and in the last one, where it stays active, it
    // hears an exit without having heard an enter.
    const Case cases[] = {
        {"deactivates the other", [](eng::World&, eng::Collider& o) { o.gameObject().setActive(false); },
         {"Zone.triggerEnter(Runner)", "Zone.triggerExit(Runner)"}},
        {"destroys the other at once", [](eng::World& w, eng::Collider& o) { w.destroyNow(&o.gameObject()); },
         {"Zone.triggerEnter(Runner)", "Zone.triggerExit(Runner)"}},
        {"disables its own collider",
         [](eng::World&, eng::Collider& o) {
             // The hook is handed the other collider only, so it reaches its own object by name
             // through that collider's world.
             o.gameObject().world().findObject("Zone")->getComponent<eng::BoxCollider>()->setEnabled(false);
         },
         {"Zone.triggerEnter(Runner)", "Zone.triggerExit(Runner)", "Runner.triggerExit(Zone)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::World w;
        eng::GameObject* zone = w.createObject("Zone");
        zone->addComponent<eng::BoxCollider>()->setTrigger(true);
        eng::World* world = &w;
        auto act = c.act;
        zone->addComponent<TestContactProbe>()->whenEntered = [world, act](eng::Collider& o) { act(*world, o); };
        eng::GameObject* runner = w.createObject("Runner");
        runner->addComponent<eng::SphereCollider>();
        runner->addComponent<TestContactProbe>();
        runner->addComponent<eng::Rigidbody>()->useGravity = false;
        // The hook acts in the first frame; the further ones would show a contact that still lives
        // on.
        for (int i = 0; i < 4; ++i) w.frame(kStep);
        EXPECT_EQ(take(), c.expected);
    }
}

TEST_F(PhysicsContacts, ACollisionReportsEnterAndExitOnBothSides) {
    floor();
    eng::GameObject* crate = box("Crate", {0, 0.8f, 0}, {1, 1, 1});
    eng::Rigidbody* rb = body(crate);
    steps(30);
    // The crate drops 0.3 and then rests. The probe notes no collision stays, so a lasting contact
    // leaves one enter on each side.
    EXPECT_EQ(take(), (Lines{"Floor.collisionEnter(Crate)", "Crate.collisionEnter(Floor)"}));
    rb->useGravity = false;
    // At 5 units/s without gravity the crate rises 1 unit in 10 steps, well clear of the floor,
    // and does not come back.
    rb->setVelocity({0, 5, 0});
    steps(10);
    EXPECT_EQ(take(), (Lines{"Floor.collisionExit(Crate)", "Crate.collisionExit(Floor)"}));
}

TEST_F(PhysicsContacts, AColliderTurnedIntoATriggerStopsBlocking) {
    eng::GameObject* f = floor();
    eng::GameObject* crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    body(crate);
    steps(30);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
    // Drops the lines of the landing, so the next take starts with the change of the floor.
    take();
    f->getComponent<eng::BoxCollider>()->setTrigger(true);
    steps(30);
    // 30 steps are 0.6 seconds, a free fall of about 1.8 units from 0.5, so a crate that is no
    // longer held ends near -1.3.
    EXPECT_LT(crate->transform().position().y, -1.0f);
    const Lines l = take();
    ASSERT_GE(l.size(), 4u);
    // The solid contact must end before the trigger contact begins. Later lines are left out, as
    // stays follow while the crate passes through.
    EXPECT_EQ(Lines(l.begin(), l.begin() + 4), (Lines{"Floor.collisionExit(Crate)", "Crate.collisionExit(Floor)",
                                                      "Floor.triggerEnter(Crate)", "Crate.triggerEnter(Floor)"}));
}

TEST_F(PhysicsContacts, LayersThatTheMatrixKeepsApartPassThroughEachOther) {
    auto content = eng::Content::fromFiles({{"project.json", R"({"layers": ["Default", "Ground", "Ghost"],
        "collisionMatrix": {"Ghost": ["Default", "Ghost"]}})"}});
    eng::World w({1, content});
    auto& physics = w.service<eng::PhysicsWorld>();
    // The row stands under Ghost but is asked from Ground's side, so it holds in both directions.
    // Ground has no row of its own and still collides with itself.
    EXPECT_FALSE(physics.layersCollide(1, 2));
    EXPECT_TRUE(physics.layersCollide(0, 2));
    EXPECT_TRUE(physics.layersCollide(1, 1));
    eng::GameObject* ground = w.createObject("Ground");
    ground->setLayer(w.layerByName("Ground"));
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<eng::BoxCollider>()->setSize({20, 1, 20});
    eng::GameObject* ghost = w.createObject("Ghost");
    ghost->setLayer(w.layerByName("Ghost"));
    ghost->transform().setPosition({0, 0.5f, 0});
    ghost->addComponent<eng::BoxCollider>();
    ghost->addComponent<eng::Rigidbody>();
    for (int i = 0; i < 50; ++i) w.frame(kStep);
    // One second of free fall is about 4.9 units, from 0.5 to about -4.4. Ground that still
    // blocked would keep the crate at 0.5.
    EXPECT_LT(ghost->transform().position().y, -3.0f);
}

TEST(PhysicsLevelData, CollisionMatrixNamesOnlyKnownLayers) {
    try {
        // Loading the content is enough to raise the error; no world is made. The message must
        // give the path to the entry, with its index in the list, and the unknown name.
        eng::Content::fromFiles({{"project.json", R"({"layers": ["Default", "Ghost"], "collisionMatrix": {"Ghost": ["Nowhere"]}})"}});
        FAIL() << "an unknown layer was accepted";
    } catch (const eng::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("collisionMatrix/Ghost/0"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Nowhere"), std::string::npos) << e.what();
    }
}

TEST(PhysicsLevelData, LayerMasksAreListsOfKnownLayerNames) {
    const std::string project = R"({"layers": ["Default", "Ground", "Building"]})";
    // Makes a scene with one probe around the given JSON list, so the good and the bad mask differ
    // in nothing else.
    auto scene = [](const char* mask) {
        return std::string(R"({"objects": [{"name": "Line", "components": [{"type": "TestGroundProbe", "fields": {"groundLayers": )") +
               mask + "}}]}]}";
    };
    auto content = eng::Content::fromFiles({{"project.json", project}, {"scenes/TestMask.json", scene(R"(["Ground", "Building"])")}});
    eng::World w({1, content});
    w.loadSceneNow("TestMask");
    const eng::LayerMask m = w.findObject("Line")->getComponent<TestGroundProbe>()->groundLayers;
    // A layer's bit is its place in the project's list: Ground is 1 and Building 2, so the mask is
    // 2 + 4 = 6.
    EXPECT_EQ(m.bits, 0b110u);
    EXPECT_TRUE(m.contains(1));
    EXPECT_FALSE(m.contains(0));
    try {
        // Ground is known and Sky is not, so the error has to point at index 1 of the list, not at
        // the field as a whole.
        eng::Content::fromFiles({{"project.json", project}, {"scenes/TestMask.json", scene(R"(["Ground", "Sky"])")}});
        FAIL() << "an unknown layer was accepted";
    } catch (const eng::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("groundLayers/1"), std::string::npos) << e.what();
    }
}

TEST(PhysicsLevelData, BodiesAndCollidersComeFromAScene) {
    auto content = eng::Content::fromFiles({{"scenes/TestPhysicsScene.json", R"({"objects": [
        {"name": "Floor", "transform": {"position": [0, -0.5, 0]},
         "components": [{"type": "BoxCollider", "fields": {"size": [10, 1, 10]}}]},
        {"name": "Ball", "transform": {"position": [0, 3, 0]},
         "components": [{"type": "SphereCollider", "fields": {"radius": 0.25}},
                        {"type": "Rigidbody", "fields": {"mass": 3, "drag": 0.5, "freezeRotationY": true}}]}
    ]})"}});
    eng::World w({1, content});
    w.loadSceneNow("TestPhysicsScene");
    // Three seconds for the ball to fall from y = 3 and settle with its centre one radius, 0.25,
    // above the floor.
    for (int i = 0; i < 150; ++i) w.frame(kStep);
    eng::GameObject* ball = w.findObject("Ball");
    EXPECT_EQ(ball->getComponent<eng::Rigidbody>()->mass, 3.0f);
    EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.03f);
}

TEST_F(PhysicsQueries, RaycastHitsTheNearestColliderInItsLayerMask) {
    eng::GameObject* near = box("Near", {0, 0, 5}, {2, 2, 2}, false);
    eng::GameObject* far = box("Far", {0, 0, 10}, {2, 2, 2}, false);
    eng::GameObject* zone = box("Zone", {0, 0, 2}, {2, 2, 2}, false);
    // The zone is nearest to the ray's start, so it hides the solid boxes unless triggers are left
    // out or the mask skips its layer.
    zone->getComponent<eng::BoxCollider>()->setTrigger(true);
    near->setLayer(1);
    far->setLayer(2);
    struct Case {
        const char* what;
        std::uint32_t mask;
        bool triggers;
        const eng::GameObject* hit;
        float distance;
    };
    // The boxes are 2 deep, so a hit lies 1 before the centre: the zone at 1, near at 4, far at 9.
    const Case cases[] = {
        {"everything", eng::PhysicsWorld::kAllLayers, true, zone, 1},
        {"without triggers", eng::PhysicsWorld::kAllLayers, false, near, 4},
        {"only layer 2", 1u << 2, true, far, 9},
        {"no layer", 0, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The direction is 2 long on purpose: distances must come out in world units, not in
        // multiples of the direction.
        auto hit = physics().raycast({0, 0, 0}, {0, 0, 2}, 100, c.mask, c.triggers);
        ASSERT_EQ(hit.has_value(), c.hit != nullptr);
        if (!hit) continue;
        EXPECT_EQ(&hit->collider->gameObject(), c.hit);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
        // The normal points out of the face that was hit, back toward the start of the ray.
        EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    }
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}, 3.5f, 1u << 1));   // too short
    near->transform().setPosition({0, 0, 20});                              // moved by code: seen at once
    // The new front face is at 20 - 1 = 19, and no frame has run since the move.
    EXPECT_NEAR(physics().raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 1)->distance, 19.0f, 1e-3f);
}

// A static collider is checked by its transform's change count: whatever moves it (an ancestor, a new
// parent, a scale) must still reach the physics at the next query.
TEST_F(PhysicsQueries, AStaticColliderFollowsEveryChangeOfItsPlacementUpTheTree) {
    eng::GameObject* block = world.createObject("Block");
    eng::GameObject* building = world.createObject("Building", block);
    eng::GameObject* wall = box("Wall", {0, 0, 5}, {2, 2, 2}, false);
    wall->setParent(building);
    eng::GameObject* other = world.createObject("Other");
    other->transform().setPosition({0, 0, 30});
    // Gives -1 for a miss, so a case can expect that the wall is out of the ray's way.
    auto distance = [&] {
        auto hit = physics().raycast({0, 0, 0}, {0, 0, 1}, 100);
        return hit ? hit->distance : -1.0f;
    };
    EXPECT_NEAR(distance(), 4.0f, 1e-3f);
    struct Case {
        const char* what;
        std::function<void()> change;
        float distance;
    };
    // The cases build on one another, so their order matters. With the block at 3 the wall's
    // centre is at 8 and its face at 7. Turned half round it lies behind the ray's start, at 3 - 5
    // = -2. Scaled by 3 it is 6 deep, with its face at 8 - 3 = 5. Under the other parent it is at
    // 30 + 5, then at 10 + 5, which gives 32 and 12.
    const Case cases[] = {
        {"the block moves", [&] { block->transform().setPosition({0, 0, 3}); }, 7},
        {"the building turns half round", [&] { building->transform().setLocalEulerAngles({0, 180, 0}); }, -1},
        {"the building turns back", [&] { building->transform().setLocalEulerAngles({0, 0, 0}); }, 7},
        {"the wall grows", [&] { wall->transform().setLocalScale({1, 1, 3}); }, 5},
        {"the wall goes under another parent, keeping its local placement",
         [&] { wall->setParent(other, false); }, 32},
        {"its new parent moves", [&] { other->transform().setPosition({0, 0, 10}); }, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Asked without a frame in between, so the query itself has to notice the change.
        EXPECT_NEAR(distance(), c.distance, 1e-3f);
    }
}

} // namespace

namespace {

// Every field of a static collider set by code reaches the physics at the next query.
TEST_F(PhysicsQueries, AStaticColliderObeysEveryFieldItsSettersChange) {
    // The three shapes stand at x = 0, 3 and 6, so a ray along z from each of these meets its own
    // shape.
    auto* boxShape = box("Box", {0, 0, 5}, {2, 2, 2}, false)->getComponent<eng::BoxCollider>();
    eng::GameObject* ball = world.createObject("Ball");
    ball->transform().setPosition({3, 0, 10});
    auto* sphere = ball->addComponent<eng::SphereCollider>();
    eng::GameObject* pill = world.createObject("Pill");
    pill->transform().setPosition({6, 0, 10});
    auto* capsule = pill->addComponent<eng::CapsuleCollider>();
    // The distance to the first solid along +z from (x, 0, 0), or -1.
    auto distance = [&](float x) {
        // Triggers are left out, which makes the box disappear from the ray when it turns into
        // one.
        auto hit = physics().raycast({x, 0, 0}, {0, 0, 1}, 100, eng::PhysicsWorld::kAllLayers, false);
        return hit ? hit->distance : -1.0f;
    };
    EXPECT_NEAR(distance(0), 4.0f, 1e-3f);
    EXPECT_NEAR(distance(3), 9.5f, 1e-3f);
    EXPECT_NEAR(distance(6), 9.5f, 1e-3f);
    struct Case {
        const char* what;
        std::function<void()> change;
        float x, distance;
    };
    // The changes add up within each shape. The box 6 deep starts at 5 - 3 = 2, and with its
    // centre moved by 3 at 5. The capsule lying along z starts at 10 - 1 = 9, and at 7 once it is
    // 6 long. A radius of 3.5 exceeds half that length, so the radius decides: 10 - 3.5 = 6.5.
    // That row comes last because the capsule then reaches across the ray at x = 3.
    const Case cases[] = {
        {"the box grows deeper", [&] { boxShape->setSize({2, 2, 6}); }, 0, 2},
        {"the box's centre moves back", [&] { boxShape->setCenter({0, 0, 3}); }, 0, 5},
        {"the box turns into a trigger", [&] { boxShape->setTrigger(true); }, 0, -1},
        {"the box turns solid again", [&] { boxShape->setTrigger(false); }, 0, 5},
        {"the sphere grows", [&] { sphere->setRadius(2); }, 3, 8},
        {"the capsule lies along z", [&] { capsule->setDirection(2); }, 6, 9},
        {"the capsule grows longer", [&] { capsule->setHeight(6); }, 6, 7},
        {"the capsule grows thicker than its length allows", [&] { capsule->setRadius(3.5f); }, 6, 6.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_NEAR(distance(c.x), c.distance, 1e-3f);
    }
}

// A crate resting on a static floor falls through at the next steps whatever way code takes the floor
// from under it: a setter, the floor's layer, its object's active state, its transform.
TEST(PhysicsStaticChanges, AFloorChangedByCodeIsObeyedAtTheNextStep) {
    // Ghost collides with itself alone, so a floor moved to that layer lets the crate on Default
    // through.
    auto content = eng::Content::fromFiles({{"project.json", R"({"layers": ["Default", "Ghost"],
        "collisionMatrix": {"Ghost": ["Ghost"]}})"}});
    struct Case {
        const char* what;
        std::function<void(eng::GameObject& floor)> change;
        bool falls;
    };
    // The first and last rows are the ones where the crate must stay, which shows that the falls
    // come from the change and not from the setup.
    const Case cases[] = {
        {"nothing changes", [](eng::GameObject&) {}, false},
        {"the floor turns into a trigger", [](eng::GameObject& f) { f.getComponent<eng::BoxCollider>()->setTrigger(true); }, true},
        {"the floor shrinks to a post beside the crate",
         [](eng::GameObject& f) { f.getComponent<eng::BoxCollider>()->setSize({0.2f, 1, 0.2f}); }, true},
        {"the floor's centre moves away", [](eng::GameObject& f) { f.getComponent<eng::BoxCollider>()->setCenter({30, 0, 0}); }, true},
        {"the floor goes to a layer the crate's passes through", [](eng::GameObject& f) { f.setLayer(1); }, true},
        {"the floor's collider is disabled", [](eng::GameObject& f) { f.getComponent<eng::BoxCollider>()->setEnabled(false); }, true},
        {"the floor's object is deactivated", [](eng::GameObject& f) { f.setActive(false); }, true},
        {"the floor's parent is deactivated", [](eng::GameObject& f) { f.parent()->setActive(false); }, true},
        {"the floor's parent moves away", [](eng::GameObject& f) { f.parent()->transform().setPosition({40, 0, 0}); }, true},
        {"the floor is deactivated and at once active again", [](eng::GameObject& f) {
             // No step runs between the two calls, so the floor must be back in the physics before
             // the crate can drop.
             f.setActive(false);
             f.setActive(true);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::World w({1, content});
        eng::GameObject* ground = w.createObject("Ground");
        // The floor hangs under a parent so that cases can move or deactivate it from above.
        eng::GameObject* f = w.createObject("Floor", ground);
        f->transform().setPosition({0, -0.5f, 0});
        f->addComponent<eng::BoxCollider>()->setSize({20, 1, 20});
        eng::GameObject* crate = w.createObject("Crate");
        // Centred at 0.6, the crate spans x 0.1 to 1.1. The whole floor carries it, but the
        // shrunken one, 0.1 to each side of x = 0, ends where the crate begins.
        crate->transform().setPosition({0.6f, 0.5f, 0});
        crate->addComponent<eng::BoxCollider>();
        crate->addComponent<eng::Rigidbody>();
        for (int i = 0; i < 30; ++i) w.frame(kStep);
        // The crate must be at rest on the floor first, or a later fall would prove nothing about
        // the change.
        ASSERT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
        c.change(*f);
        for (int i = 0; i < 30; ++i) w.frame(kStep);
        // A free fall of 0.6 seconds takes the crate from 0.5 to about -1.3, so -1 tells a real
        // fall from a small sink.
        if (c.falls) EXPECT_LT(crate->transform().position().y, -1.0f);
        else EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
    }
}

} // namespace
