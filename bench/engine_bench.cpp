// The engine's own cost per frame: frame hooks of many components, and many running routines.
#include <benchmark/benchmark.h>

#include "engine/scene/Component.hpp"
#include "engine/scene/World.hpp"

namespace {

constexpr int kCount = 10000;
constexpr float kFrame = 1.0f / 60.0f;

class BenchTicker : public eng::Component {
public:
    int ticks = 0;

protected:
    void onFrame() override { ++ticks; }
};

class BenchHost : public eng::Component {};

eng::Routine everyFrame(int* resumes) {
    for (;;) {
        co_await eng::nextFrame();
        ++*resumes;
    }
}

eng::Routine longWait() { co_await eng::seconds(1e9); }

// One frame of a world with 10,000 components whose frame hook runs; "per_component" is the frame
// time spread over them (it also carries the late-frame, GUI and physics-step passes, which these
// components leave empty).
void BM_FrameHooks(benchmark::State& state) {
    const int perObject = int(state.range(0));
    eng::World w;
    for (int i = 0; i < kCount / perObject; ++i) {
        eng::GameObject* o = w.createObject("Ticker");
        for (int k = 0; k < perObject; ++k) o->addComponent<BenchTicker>();
    }
    w.frame(kFrame);   // start hooks
    for (auto _ : state) w.frame(kFrame);
    state.counters["per_component"] =
        benchmark::Counter(double(state.iterations()) * kCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameHooks)->ArgName("per_object")->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// One frame with 10,000 routines that each resume every frame; "per_resume" is the frame time spread
// over the resumes.
void BM_RunningRoutines(benchmark::State& state) {
    eng::World w;
    auto* host = w.createObject("Host")->addComponent<BenchHost>();
    int resumes = 0;
    for (int i = 0; i < kCount; ++i) host->startRoutine(everyFrame(&resumes));
    w.frame(kFrame);
    resumes = 0;
    for (auto _ : state) w.frame(kFrame);
    if (resumes != int(state.iterations()) * kCount) state.SkipWithError("a routine missed a frame");
    state.counters["per_resume"] =
        benchmark::Counter(double(state.iterations()) * kCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunningRoutines)->Unit(benchmark::kMicrosecond);

// One frame with 10,000 routines waiting on a time that is far off: the cost of checking them.
void BM_WaitingRoutines(benchmark::State& state) {
    eng::World w;
    auto* host = w.createObject("Host")->addComponent<BenchHost>();
    for (int i = 0; i < kCount; ++i) host->startRoutine(longWait());
    w.frame(kFrame);
    for (auto _ : state) w.frame(kFrame);
    state.counters["per_routine"] =
        benchmark::Counter(double(state.iterations()) * kCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WaitingRoutines)->Unit(benchmark::kMicrosecond);

} // namespace
