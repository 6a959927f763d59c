// What the town's scenery costs per frame: the ambient motions of 1,000 props (swings and spins,
// windmill sails, looping props) and one distance check of 1,000 objects against the van.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "game/presentation/ObjectAnimation.hpp"
#include "game/presentation/PropMovementScript.hpp"
#include "game/presentation/RenderingManager.hpp"
#include "game/presentation/moveObstacle.hpp"

namespace {

constexpr int kObjects = 1000;
constexpr float kFrame = 1.0f / 60.0f;

glm::vec3 spot(int i) { return {float(i % 40) * 3 - 60, 0, float(i / 40) * 6 - 30}; }

enum class Motion { Swing, Sail, Prop, Idle };

// A component whose frame hook does nothing: the engine's own cost of a scenery object per frame.
class Idle : public eng::Component {
protected:
    void onFrame() override {}
};

void addMotion(eng::GameObject* o, Motion m, int i) {
    switch (m) {
    case Motion::Swing: {
        auto* a = o->addComponent<ObjectAnimation>();
        a->isMoving = a->isRotating = a->isMovingY = true;
        a->movingSpeed = 0.5f;
        a->movingLengthY = 0.5f;
        a->rotatingDirection = {0, 1, 0};
        break;
    }
    case Motion::Sail: o->addComponent<moveObstacle>()->speed = 45; break;
    case Motion::Idle: o->addComponent<Idle>(); break;
    case Motion::Prop: {
        auto* p = o->addComponent<PropMovementScript>();
        p->isMoving = p->isRotating = true;
        p->targetPosition = spot(i) + glm::vec3(0, 0, 8);
        p->speed = 2;
        p->targetRotation = {0, 90, 0};
        p->speedRotation = 1;
        break;
    }
    }
}

void runFrames(benchmark::State& state, eng::World& w) {
    w.frame(kFrame);   // start hooks
    for (auto _ : state) w.frame(kFrame);
    state.counters["per_object"] =
        benchmark::Counter(double(state.iterations()) * kObjects, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One frame of a world holding only the scenery: 400 swinging and spinning objects, 300 sails, 300
// looping props.
void BM_AmbientMotions(benchmark::State& state) {
    eng::World w;
    for (int i = 0; i < kObjects; ++i) {
        eng::GameObject* o = w.createObject("Prop");
        o->transform().setPosition(spot(i));
        addMotion(o, i < 400 ? Motion::Swing : i < 700 ? Motion::Sail : Motion::Prop, i);
    }
    runFrames(state, w);
}
BENCHMARK(BM_AmbientMotions)->Unit(benchmark::kMicrosecond);

// The same frame with 1,000 of one kind (0 swings, 1 sails, 2 looping props, 3 a hook that does
// nothing: the engine's share), to see which costs what.
void BM_OneMotion(benchmark::State& state) {
    eng::World w;
    for (int i = 0; i < kObjects; ++i) {
        eng::GameObject* o = w.createObject("Prop");
        o->transform().setPosition(spot(i));
        addMotion(o, Motion(state.range(0)), i);
    }
    runFrames(state, w);
}
BENCHMARK(BM_OneMotion)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// One distance check of 1,000 objects while the van drives round the town, so that objects keep
// switching on and off.
void BM_Culling(benchmark::State& state) {
    eng::World w;
    eng::GameObject* van = w.createObject("Van");
    auto* culling = w.createObject("Culling")->addComponent<RenderingManager>();
    for (int i = 0; i < kObjects; ++i) {
        eng::GameObject* o = w.createObject("Tree");
        o->transform().setPosition(spot(i));
        culling->objects.emplace_back(o);
        culling->objectsPos.push_back(spot(i));
    }
    culling->distanceToRender = 40;
    culling->van.reset(&van->transform());
    w.frame(kFrame);
    culling->van.reset(&van->transform());
    float t = 0;
    for (auto _ : state) {
        t += kFrame;
        van->transform().setPosition({std::sin(t) * 50, 0, std::cos(t) * 60 + 10});
        culling->checkDitance();
    }
    state.counters["off"] = double(culling->switchedOff());
}
BENCHMARK(BM_Culling)->Unit(benchmark::kMicrosecond);

} // namespace
