// The HUD's cost per frame: hit-testing a finger, a frame with a finger dragging the stick, and
// collecting the widget tree for drawing, with the first scene's HUD.
#include <benchmark/benchmark.h>

#include "engine/input/Input.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/ContentStore.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UiDrawList.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<eng::World> firstScene() {
    auto content = eng::Content::load(*eng::ContentStore::builtin());
    auto w = std::make_unique<eng::World>(eng::WorldConfig{1, content});
    w->loadSceneNow(content->firstScene());
    for (int i = 0; i < 5; ++i) w->frame(kFrame);
    return w;
}

void BM_HitTest(benchmark::State& state) {
    auto w = firstScene();
    auto& events = w->service<eng::EventSystem>();
    for (auto _ : state) benchmark::DoNotOptimize(events.raycast({360, 300}));
}
BENCHMARK(BM_HitTest);

// A whole frame of the first scene while a finger slides on the stick.
void BM_FrameWithStickDrag(benchmark::State& state) {
    auto w = firstScene();
    auto& input = w->service<eng::Input>();
    input.fingerDown(0, {360, 1000});
    w->frame(kFrame);
    float y = 1000;
    for (auto _ : state) {
        y = y > 700 ? y - 3 : 1000;
        input.fingerMove(0, {360, y});
        w->frame(kFrame);
    }
}
BENCHMARK(BM_FrameWithStickDrag);

void BM_DrawList(benchmark::State& state) {
    auto w = firstScene();
    std::size_t items = 0;
    for (auto _ : state) {
        auto list = eng::collectUiDrawList(*w);
        items = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["items"] = double(items);
}
BENCHMARK(BM_DrawList);

} // namespace
