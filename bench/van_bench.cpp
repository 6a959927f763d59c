// The van in the first town: one physics step while it drives among the level's colliders (its
// driving step and the Bullet step of every body and collider of the town), and one recomputation of
// its route line to the first site and across the town to the third (two rays down, a path over the mesh, the line's points).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/GameSession.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "game/player/NavmeshPathDraw.hpp"
#include "game/player/VanController.hpp"

namespace {

// The shipped game with the autopilot, played until the boss and the crew ride and the van drives.
std::unique_ptr<GameSession> drivingSession() {
    Options o;
    o.headless = true;
    o.autopilot = true;
    o.dataDir = (std::filesystem::temp_directory_path() / "getaway-van-bench").string();
    std::filesystem::remove_all(o.dataDir);
    std::string error;
    auto session = GameSession::create(o, error);
    if (!session) return nullptr;
    for (int i = 0; i < 60 * 30; ++i) {
        session->frame(1.0f / 60);
        const VanController* van = VanController::instance;
        if (van && van->_vanState == VanController::VanState::drving) break;
    }
    return session;
}

void BM_VanPhysicsStep(benchmark::State& state) {
    auto session = drivingSession();
    VanController* van = VanController::instance;
    if (!session || !van) {
        state.SkipWithError("the van never drove");
        return;
    }
    eng::World& world = session->world();
    auto& physics = world.service<eng::PhysicsWorld>();
    // Full throttle, a little steering: the van weaves along the avenue and is put back now and then.
    world.service<eng::Input>().publish(eng::Input::kLeftStickPath, {0.3f, 1});
    const glm::vec3 start = van->transform().position();
    const glm::quat heading = van->transform().rotation();
    auto* body = van->getComponent<eng::Rigidbody>();
    int steps = 0;
    for (auto _ : state) {
        if (++steps % 150 == 0) {
            van->transform().setPosition(start);
            van->transform().setRotation(heading);
            body->setVelocity({0, 0, 0});
        }
        van->CarControls();
        physics.physicsStep(eng::Time::kFixedStep);
    }
    state.counters["colliders"] = double(physics.colliderCount());
    state.counters["bodies"] = double(physics.bodyCount());
}
BENCHMARK(BM_VanPhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_RouteLineRecompute(benchmark::State& state) {
    auto session = drivingSession();
    VanController* van = VanController::instance;
    if (!session || !van || !van->navmeshPathDraw || !van->arrowTarget) {
        state.SkipWithError("no route line");
        return;
    }
    NavmeshPathDraw& line = *van->navmeshPathDraw;
    line.destination = van->arrowTarget;
    // Arg 1: across the town, to the third site's spot, a route with corners.
    if (state.range(0) == 1) {
        eng::GameObject* third = session->world().findObject("Site 3");
        if (eng::GameObject* spot = third ? third->find("CarPlacement") : nullptr) line.destination.reset(&spot->transform());
    }
    for (auto _ : state) {
        line.Draw();
        benchmark::DoNotOptimize(line.path.corners.data());
    }
    state.counters["corners"] = double(line.path.corners.size());
}
BENCHMARK(BM_RouteLineRecompute)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
