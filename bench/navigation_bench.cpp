// Navigation: building the mesh of a town when a level loads (or reading it back from the data
// directory), and one crowd update per frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/navigation/NavMeshSource.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Storage.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A 200 m × 200 m town: one slab of ground and a 6 × 6 grid of buildings of 14 m × 14 m, with
// 20 m streets between them, some taller than others, a few turned.
void buildTown(eng::World& w) {
    eng::GameObject* ground = w.createObject("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->transform().setLocalScale({200, 1, 200});
    ground->addComponent<eng::NavMeshSource>();
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k) {
            eng::GameObject* b = w.createObject("Building");
            const float h = 6.0f + float((i * 7 + k * 3) % 5) * 3.0f;
            b->transform().setPosition({-85.0f + 34.0f * float(i), h / 2, -85.0f + 34.0f * float(k)});
            b->transform().setLocalScale({14, h, 14});
            if ((i + k) % 4 == 0) b->transform().setEulerAngles({0, 30, 0});
            b->addComponent<eng::NavMeshSource>()->walkable = false;
        }
}

// A point on a street: the lines between the building blocks.
glm::vec3 streetPoint(eng::Random& r) {
    const int line = r.range(0, 7);
    const float along = r.range(-95.0f, 95.0f);
    const float across = -102.0f + 34.0f * float(line);
    return r.range(0, 2) ? glm::vec3(across, 0, along) : glm::vec3(along, 0, across);
}

void BM_BuildTownNavMesh(benchmark::State& state) {
    eng::World w;
    buildTown(w);
    auto& nav = w.service<eng::NavMesh>();
    eng::NavMeshBuildSettings settings;
    settings.cellSize = float(state.range(0)) / 100.0f;
    for (auto _ : state) {
        const bool ok = nav.build(settings);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["polygons"] = double(nav.polygonCount());
}
BENCHMARK(BM_BuildTownNavMesh)->Arg(30)->Arg(40)->Arg(50)->Unit(benchmark::kMillisecond);

// The same town's mesh read back from a data directory, as every start after the first does.
void BM_LoadTownNavMesh(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "getaway-navigation-bench";
    std::filesystem::remove_all(dir);
    eng::World w;
    w.service<eng::Storage>().setDataDir(dir);
    buildTown(w);
    auto& nav = w.service<eng::NavMesh>();
    nav.build();   // builds and keeps the mesh
    for (auto _ : state) {
        const bool ok = nav.build();
        benchmark::DoNotOptimize(ok);
    }
    if (!nav.loadedFromCache()) state.SkipWithError("the mesh was not read back");
    state.counters["polygons"] = double(nav.polygonCount());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadTownNavMesh)->Unit(benchmark::kMillisecond);

// One crowd update (what the world does once a frame after the frame hooks) with the agents all
// walking to random places on the streets; an agent that arrives is sent on somewhere else.
void BM_CrowdUpdate(benchmark::State& state) {
    eng::World w;
    buildTown(w);
    auto& nav = w.service<eng::NavMesh>();
    nav.build();
    std::vector<eng::NavMeshAgent*> agents;
    for (int i = 0; i < state.range(0); ++i) {
        eng::GameObject* o = w.createObject("Agent");
        o->transform().setPosition(streetPoint(w.random()));
        auto* a = o->addComponent<eng::NavMeshAgent>();
        a->speed = 5;
        a->setDestination(streetPoint(w.random()));
        agents.push_back(a);
    }
    for (int i = 0; i < 120; ++i) nav.afterFrameHooks(kFrame);   // paths found, everyone under way
    int frame = 0;
    for (auto _ : state) {
        nav.afterFrameHooks(kFrame);
        if (++frame % 30 == 0) {
            state.PauseTiming();
            for (auto* a : agents)
                if (!a->hasPath()) a->setDestination(streetPoint(w.random()));
            state.ResumeTiming();
        }
    }
    state.counters["agents"] = double(agents.size());
}
BENCHMARK(BM_CrowdUpdate)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace
