// The cost of one save (every reward and purchase saves, so it sits on the frame's path) and of the
// load at start: median and worst of many single calls, with the file's bytes made alone for scale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Storage.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/SaveManager.hpp"

namespace {

const char* kScene = R"({"objects": [
  {"name": "GameManager", "persistent": true, "components": [{"type": "GameManager",
    "fields": {"levelNo": 3, "groupLevel": 1, "specialLevel": 3, "currency": 12345.67}}]},
  {"name": "SaveManager", "persistent": true, "components": [{"type": "SaveManager",
    "fields": {"activeSave": {"saveName": "bench", "playerSaveData": {"CurrentCrewNumber": 4, "VanHealth": 180}}}}]}
]})";

// A world with the two managers, saving into a fresh folder beside the system's temporary files
// (TMPDIR chooses the disk).
struct SaveWorld {
    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;

    SaveWorld() {
        std::string pattern = (std::filesystem::temp_directory_path() / "getaway-save-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        world = std::make_unique<eng::World>(eng::WorldConfig{1, eng::Content::fromFiles({{"scenes/Bench.json", kScene}})});
        world->service<eng::Storage>().setDataDir(dir);
        world->loadSceneNow("Bench");
        world->frame(1.0f / 60);   // start hooks: the first save and load
    }
    ~SaveWorld() {
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

template <class F> void timeEach(benchmark::State& state, F&& call) {
    std::vector<double> samples;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        call();
        const auto t1 = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        samples.push_back(s * 1e6);
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[samples.size() * 99 / 100];
    state.counters["worst_us"] = samples.back();
}

void BM_Save(benchmark::State& state) {
    SaveWorld w;
    int reward = 0;
    timeEach(state, [&] {
        GameManager::instance->currency += float(++reward % 50);   // a change, as a reward makes
        SaveManager::instance->Save();
    });
}

void BM_Load(benchmark::State& state) {
    SaveWorld w;
    timeEach(state, [&] {
        SaveManager::instance->hasLoaded = false;
        SaveManager::instance->Load();
    });
}

void BM_SaveBytesOnly(benchmark::State& state) {
    SaveWorld w;
    timeEach(state, [&] { benchmark::DoNotOptimize(SaveManager::instance->activeSave.toXml()); });
}

} // namespace

BENCHMARK(BM_Save)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveBytesOnly)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);
