// Frames per second of the window's renderer with the first scene at the default logical screen of
// 720 x 1280. It draws in a hidden window, or through SDL's offscreen driver when there is no display;
// on these machines Mesa's software rasteriser (llvmpipe) draws either way. The figure that matters
// is the one under the virtual display the screenshots use:
//   xvfb-run -a -s "-screen 0 1280x1440x24" build/release/bench/render_bench
// When no window can be had at all each benchmark says so and is skipped.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "app/GameSession.hpp"
#include "app/window/GameWindow.hpp"

namespace {

struct Rig {
    std::unique_ptr<GameSession> session;
    std::unique_ptr<GameWindow> window;
    std::string error, renderer;
};

// One session and one hidden window for every benchmark: opening a context costs far more than a frame.
Rig& rig() {
    static Rig r = [] {
        Rig rig;
        Options options;
        options.dataDir = (std::filesystem::temp_directory_path() / "getaway-render-bench").string();
        rig.session = GameSession::create(options, rig.error);
        if (!rig.session) return rig;
        rig.window = GameWindow::open({{options.screenWidth, options.screenHeight}, true, true}, rig.error);
        if (rig.window) rig.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        for (int i = 0; i < 60 && rig.window; ++i) rig.session->frame(1.0f / 60);   // past the first second
        return rig;
    }();
    return r;
}

bool ready(benchmark::State& state) {
    if (rig().window) return true;
    state.SkipWithError(("skipped, no window: " + rig().error).c_str());
    return false;
}

void report(benchmark::State& state) {
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(rig().renderer);
}

// Drawing only: the scene, the HUD and the scaling to the window, finished on the GPU.
void BM_RenderFrame(benchmark::State& state) {
    if (!ready(state)) return;
    auto& r = rig();
    for (auto _ : state) {
        r.window->render(r.session->world(), 1.0f / 60);
        r.window->present();
        r.window->finish();
    }
    report(state);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a player's frame costs: a frame of the game, then drawing it.
void BM_PlayAndRenderFrame(benchmark::State& state) {
    if (!ready(state)) return;
    auto& r = rig();
    for (auto _ : state) {
        r.session->frame(1.0f / 60);
        r.window->render(r.session->world(), 1.0f / 60);
        r.window->present();
        r.window->finish();
    }
    report(state);
}
BENCHMARK(BM_PlayAndRenderFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
