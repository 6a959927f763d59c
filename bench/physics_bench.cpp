// Physics: one fixed step of a town's worth of bodies and colliders.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/scene/World.hpp"
#include "engine/core/Time.hpp"

namespace {

// 300 static colliders (the ground, buildings, props and a few trigger volumes) and 100 dynamic
// bodies (units as capsules, crates and balls) standing about the town.
std::vector<eng::Rigidbody*> buildScene(eng::World& w) {
    eng::Random& r = w.random();
    eng::GameObject* ground = w.createObject("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<eng::BoxCollider>()->size = {200, 1, 200};
    for (int i = 0; i < 299; ++i) {
        eng::GameObject* o = w.createObject("Static");
        o->transform().setPosition({r.range(-95.0f, 95.0f), 1.0f, r.range(-95.0f, 95.0f)});
        o->transform().setEulerAngles({0, r.range(0.0f, 360.0f), 0});
        auto* c = o->addComponent<eng::BoxCollider>();
        c->size = {r.range(1.0f, 12.0f), 2.0f, r.range(1.0f, 12.0f)};
        c->isTrigger = i % 20 == 0;
    }
    std::vector<eng::Rigidbody*> bodies;
    for (int i = 0; i < 100; ++i) {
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

// With the bodies settled (most of them asleep).
void BM_PhysicsStepResting(benchmark::State& state) {
    eng::World w;
    buildScene(w);
    auto& physics = w.service<eng::PhysicsWorld>();
    for (auto _ : state) physics.physicsStep(eng::Time::kFixedStep);
    state.counters["bodies"] = double(physics.bodyCount());
    state.counters["colliders"] = double(physics.colliderCount());
}
BENCHMARK(BM_PhysicsStepResting)->Unit(benchmark::kMicrosecond);

// With every body driven each step, the way units and the van are: a velocity set by game code.
void BM_PhysicsStepMoving(benchmark::State& state) {
    eng::World w;
    std::vector<eng::Rigidbody*> bodies = buildScene(w);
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
    state.counters["bodies"] = double(physics.bodyCount());
    state.counters["colliders"] = double(physics.colliderCount());
}
BENCHMARK(BM_PhysicsStepMoving)->Unit(benchmark::kMicrosecond);

} // namespace
