// Physics: one fixed step of a town's worth of bodies and colliders.
//
// Each benchmark takes two arguments: the number of static colliders (the ground, buildings, props
// and a few trigger volumes) and how deep each sits in the scene tree (0: a root object; 4: under a
// chain of four parents, as a prop inside a building inside a block). 100 dynamic bodies (units as
// capsules, crates and balls) stand about the town.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/core/Time.hpp"

namespace {

constexpr int kBodies = 100;

// A chain of `depth` parent objects, each a little moved and turned, ending at the world point `at`:
// the object returned is placed there with the chain's rotation.
eng::GameObject* nested(eng::World& w, int depth, glm::vec3 at, float yaw) {
    eng::GameObject* parent = nullptr;
    for (int d = 0; d < depth; ++d) {
        eng::GameObject* o = w.createObject("Group");
        if (parent) o->setParent(parent, false);
        o->transform().setLocalPosition({0.5f, 0.1f, -0.25f});
        o->transform().setLocalEulerAngles({0, 10.0f, 0});
        parent = o;
    }
    eng::GameObject* o = w.createObject("Static");
    if (parent) o->setParent(parent, false);
    o->transform().setPosition(at);
    o->transform().setEulerAngles({0, yaw, 0});
    return o;
}

// The town grows with its colliders, 200 to a field of 200 m × 200 m, so that a body meets about as
// many of them whatever their number: the difference between sizes is what standing still costs.
std::vector<eng::Rigidbody*> buildScene(eng::World& w, int staticColliders, int depth) {
    eng::Random& r = w.random();
    const float half = 100.0f * std::sqrt(float(staticColliders) / 200.0f);
    eng::GameObject* ground = nested(w, depth, {0, -0.5f, 0}, 0);
    ground->addComponent<eng::BoxCollider>()->setSize({2 * half, 1, 2 * half});
    for (int i = 1; i < staticColliders; ++i) {
        const glm::vec3 at(r.range(5 - half, half - 5), 1.0f, r.range(5 - half, half - 5));
        eng::GameObject* o = nested(w, depth, at, r.range(0.0f, 360.0f));
        auto* c = o->addComponent<eng::BoxCollider>();
        c->setSize({r.range(1.0f, 12.0f), 2.0f, r.range(1.0f, 12.0f)});
        c->setTrigger(i % 20 == 0);
    }
    std::vector<eng::Rigidbody*> bodies;
    for (int i = 0; i < kBodies; ++i) {
        eng::GameObject* o = w.createObject("Body");
        o->transform().setPosition({r.range(-60.0f, 60.0f), r.range(3.0f, 6.0f), r.range(-60.0f, 60.0f)});
        if (i % 3 == 0) o->addComponent<eng::CapsuleCollider>();
        else if (i % 3 == 1) o->addComponent<eng::BoxCollider>();
        else o->addComponent<eng::SphereCollider>();
        auto* rb = o->addComponent<eng::Rigidbody>();
        if (i % 3 == 0) rb->freezeRotationX = rb->freezeRotationY = rb->freezeRotationZ = true;
        bodies.push_back(rb);
    }
    auto& physics = w.service<eng::PhysicsWorld>();
    for (int i = 0; i < 100; ++i) physics.physicsStep(eng::Time::kFixedStep);   // everything has landed
    return bodies;
}

void counters(benchmark::State& state, eng::PhysicsWorld& physics) {
    state.counters["bodies"] = double(physics.bodyCount());
    state.counters["colliders"] = double(physics.colliderCount());
    state.counters["depth"] = double(state.range(1));
}

// With the bodies settled (most of them asleep): what the static colliders cost on their own.
void BM_PhysicsStepResting(benchmark::State& state) {
    eng::World w;
    buildScene(w, int(state.range(0)), int(state.range(1)));
    auto& physics = w.service<eng::PhysicsWorld>();
    for (auto _ : state) physics.physicsStep(eng::Time::kFixedStep);
    counters(state, physics);
}

// With every body driven each step, the way units and the van are: a velocity set by game code.
void BM_PhysicsStepMoving(benchmark::State& state) {
    eng::World w;
    std::vector<eng::Rigidbody*> bodies = buildScene(w, int(state.range(0)), int(state.range(1)));
    auto& physics = w.service<eng::PhysicsWorld>();
    int step = 0;
    for (auto _ : state) {
        const float phase = float(step++) * 0.01f;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const float a = phase + float(i);
            const glm::vec3 v = bodies[i]->velocity();
            bodies[i]->setVelocity({4 * std::cos(a), v.y, 4 * std::sin(a)});
        }
        physics.physicsStep(eng::Time::kFixedStep);
    }
    counters(state, physics);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"static", "depth"});
    for (int n : {200, 2000})
        for (int depth : {0, 4}) b->Args({n, depth});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_PhysicsStepResting)->Apply(sizes);
BENCHMARK(BM_PhysicsStepMoving)->Apply(sizes);

} // namespace
