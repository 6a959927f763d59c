// A frame of a police chase in the first town: the autopilot drives the crew's van with the police
// car behind it shooting, both rear guns out and shooting back, and the traffic: the town's four
// cars, or 20 (sixteen more on the same loops). The frame is the whole headless frame: the
// physics step with every hook, the crowd update of all agents, the routines and late frames.
// Every timed frame is a chase frame: when the van gets away (the autopilot parks it at home and
// plays on into the mansion and the next site), the game starts again from a fresh save and is
// played, untimed, up to the next chase.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/GameSession.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "game/combat/AI_Manager.hpp"
#include "game/player/BackWeaponController.hpp"
#include "game/player/CarController.hpp"
#include "game/player/PoliceController.hpp"
#include "game/player/VanController.hpp"

namespace {

// Copies of the town's traffic cars, each starting on its loop one point further on, until there
// are `count`.
void addTraffic(eng::World& world, int count) {
    const eng::Template* car = world.content()->findTemplate("TrafficCar");
    std::vector<CarController*> cars = world.findObjectsOfType<CarController>();
    if (!car || cars.empty()) return;
    for (int i = int(cars.size()); i < count; ++i) {
        const CarController& like = *cars[std::size_t(i) % cars.size()];
        std::vector<eng::Ref<eng::Transform>> path = like.path;
        std::rotate(path.begin(), path.begin() + long(1 + i / int(cars.size())) % long(path.size()), path.end());
        eng::GameObject* copy = world.instantiate(*car, path.back()->position(), glm::quat(1, 0, 0, 0));
        copy->getComponent<CarController>()->path = path;
    }
}

// The shipped game with the autopilot and the chasing stars up, played until the police chases
// close behind the van with the rear guns out.
std::unique_ptr<GameSession> chaseSession(int trafficCars) {
    Options o;
    o.headless = true;
    o.autopilot = true;
    o.dataDir = (std::filesystem::temp_directory_path() / "getaway-chase-bench").string();
    std::filesystem::remove_all(o.dataDir);
    std::string error;
    auto session = GameSession::create(o, error);
    if (!session) return nullptr;
    for (int i = 0; i < 30 && !AI_Manager::instance; ++i) session->frame(1.0f / 60);
    if (!AI_Manager::instance) return nullptr;
    AI_Manager::instance->RunPolice();
    addTraffic(session->world(), trafficCars);
    for (int i = 0; i < 60 * 30; ++i) {
        session->frame(1.0f / 60);
        const PoliceController* police = PoliceController::instance;
        const BackWeaponController* guns = BackWeaponController::instance;
        if (police && police->chasing && police->weaponIsOn && guns && guns->weaponsOut()) return session;
    }
    return nullptr;
}

bool chaseGoesOn() {
    const PoliceController* police = PoliceController::instance;
    return police && police->chasing;
}

void BM_ChaseFrame(benchmark::State& state) {
    const int trafficCars = int(state.range(0));
    auto session = chaseSession(trafficCars);
    if (!session) {
        state.SkipWithError("no chase came about");
        return;
    }
    int repairs = 0;
    int restarts = 0;
    int chaseFrames = 0;   // frames at whose end the chase still went on
    int gunsOutFrames = 0;
    for (auto _ : state) {
        if (!chaseGoesOn()) {
            state.PauseTiming();
            session.reset();   // the old world goes first: the new one sets the cars' instances
            session = chaseSession(trafficCars);
            ++restarts;
            state.ResumeTiming();
            if (!session) {
                state.SkipWithError("no chase came about after a restart");
                return;
            }
        }
        // Neither side may win: the chase goes on until the van is home.
        PoliceController* police = PoliceController::instance;
        VanController* van = VanController::instance;
        if (police->health < 50) { police->health = police->_health; ++repairs; }
        if (van && van->health < 50) van->health = van->_health;
        session->frame(1.0f / 60);
        if (chaseGoesOn()) ++chaseFrames;
        if (BackWeaponController::instance && BackWeaponController::instance->weaponsOut()) ++gunsOutFrames;
    }
    // chasing and gunsOut: the share of the timed frames.
    state.counters["traffic"] = double(session->world().findObjectsOfType<CarController>().size());
    state.counters["chasing"] = benchmark::Counter(chaseFrames, benchmark::Counter::kAvgIterations);
    state.counters["gunsOut"] = benchmark::Counter(gunsOutFrames, benchmark::Counter::kAvgIterations);
    state.counters["policeRepairs"] = repairs;
    state.counters["restarts"] = restarts;
}
// Arg: the traffic cars (the town's own 4, or 20).
BENCHMARK(BM_ChaseFrame)->Arg(4)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
