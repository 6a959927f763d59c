// Sound: rendering the game's whole bank (what the window does once when it opens the device), and
// the sound service's share of a frame with a busy fight's worth of voices, without a device.
#include <benchmark/benchmark.h>

#include "engine/audio/Sound.hpp"
#include "engine/audio/SoundSynth.hpp"
#include "engine/scene/World.hpp"
#include "game/presentation/SoundBank.hpp"

namespace {

void BM_RenderBank(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& [name, patch] : SoundBank::patches()) benchmark::DoNotOptimize(eng::SoundSynth::render(patch));
}
BENCHMARK(BM_RenderBank)->Unit(benchmark::kMillisecond);

// Each frame a few shots and hits start and two loops move, with up to 32 voices sounding.
void BM_SoundFrameInAFight(benchmark::State& state) {
    eng::World w;
    auto& sound = w.service<eng::Sound>();
    SoundBank::defineAll(sound);
    const auto engine = sound.startLoop("engine", {0, 0, 0});
    const auto siren = sound.startLoop("siren", {0, 0, 40});
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        sound.play("shot", {t, 0, 5});
        sound.play("hit", {t, 0, 9});
        sound.updateLoop(engine, {t, 0, 0}, 0.8f, 1.3f);
        sound.updateLoop(siren, {t, 0, 40 - t}, 0.8f, 1);
        w.frame(1.0f / 60);
    }
}
BENCHMARK(BM_SoundFrameInAFight);

} // namespace
