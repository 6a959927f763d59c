// Frames per second of the window's renderer with the first scene at the default logical screen of
// 720 x 1280. It draws in a hidden window, or through SDL's offscreen driver when there is no display;
// on these machines Mesa's software rasteriser (llvmpipe) draws either way. The figure that matters
// is the one under the virtual display the screenshots use:
//   xvfb-run -a -s "-screen 0 1280x1440x24" build/release/bench/render_bench
// When no window can be had at all each benchmark says so and is skipped. Pin it to two cores, as a
// phone's game thread and its driver get about that much:
//   xvfb-run -a -s "-screen 0 1280x1440x24" taskset -c 0,1 build/release/bench/render_bench
// Besides frames per second each reports `cpu_ms`, the processor time of all threads (the
// rasteriser's too) per frame: on a machine busy with other work it varies far less than the fps.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "app/GameSession.hpp"
#include "app/window/GameWindow.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/scene/GameObject.hpp"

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

double processSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

void report(benchmark::State& state, double cpuSeconds) {
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] = 1000.0 * cpuSeconds / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    const auto& stats = rig().window->stats();
    state.counters["meshes"] = stats.meshes;
    state.counters["culled"] = stats.culled;
    state.counters["sky"] = stats.skies;   // 0 where the view sees only the sky's ground colour
    state.SetLabel(rig().renderer);
}

void drawFrame(Rig& r) {
    r.window->render(r.session->world(), 1.0f / 60);
    r.window->present();
    r.window->finish();
}

// Drawing only: the scene, the HUD and the scaling to the window, finished on the GPU.
void BM_RenderFrame(benchmark::State& state) {
    if (!ready(state)) return;
    auto& r = rig();
    const double cpu = processSeconds();
    for (auto _ : state) drawFrame(r);
    report(state, processSeconds() - cpu);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a player's frame costs: a frame of the game, then drawing it.
void BM_PlayAndRenderFrame(benchmark::State& state) {
    if (!ready(state)) return;
    auto& r = rig();
    const double cpu = processSeconds();
    for (auto _ : state) {
        r.session->frame(1.0f / 60);
        drawFrame(r);
    }
    report(state, processSeconds() - cpu);
}
BENCHMARK(BM_PlayAndRenderFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The busiest view of the town: the camera, at its height and angle, moved over a grid across the
// town to where it draws the most shapes.
void moveToBusiestView(Rig& r) {
    eng::World& world = r.session->world();
    const eng::Camera* camera = eng::Camera::main(world);
    if (!camera) return;
    eng::Transform& t = camera->gameObject().transform();
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const eng::MeshRenderer* m : world.findObjectsOfType<eng::MeshRenderer>()) {
        const glm::vec3 p = m->transform().position();
        lo = glm::min(lo, glm::vec2(p.x, p.z));
        hi = glm::max(hi, glm::vec2(p.x, p.z));
    }
    const glm::vec3 start = t.position();
    glm::vec3 best = start;
    int most = -1;
    constexpr int kSteps = 8;
    for (int i = 0; i <= kSteps; ++i)
        for (int k = 0; k <= kSteps; ++k) {
            const glm::vec2 at = glm::mix(lo, hi, glm::vec2(float(i), float(k)) / float(kSteps));
            t.setPosition({at.x, start.y, at.y});
            r.window->render(world, 1.0f / 60);
            r.window->finish();   // nothing left queued for the timed frames
            const int drawn = r.window->stats().meshes + r.window->stats().figures;
            if (drawn > most) most = drawn, best = t.position();
        }
    t.setPosition(best);
}

void BM_RenderBusiestView(benchmark::State& state) {
    if (!ready(state)) return;
    auto& r = rig();
    moveToBusiestView(r);
    const double cpu = processSeconds();
    for (auto _ : state) drawFrame(r);
    report(state, processSeconds() - cpu);
}
BENCHMARK(BM_RenderBusiestView)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
