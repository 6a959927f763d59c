// The whole campaign as the autopilot plays it headless: every town from a fresh save, level loads
// and restarts included, until it taps the last town's winning panel. Counters: the wall time one
// minute of game time takes, the slowest frame of all and the slowest frame of play (leaving out each
// level's first second, which loads it), and the game time the campaign took.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/GameSession.hpp"
#include "app/HeadlessRunner.hpp"

namespace {

void BM_AutopilotCampaign(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    constexpr float kFrame = 1.0f / 60;
    double wall = 0, game = 0, slowest = 0, slowestPlay = 0;
    for (auto _ : state) {
        Options o;
        o.headless = true;
        o.autopilot = true;
        o.dataDir = (std::filesystem::temp_directory_path() / "getaway-campaign-bench").string();
        std::filesystem::remove_all(o.dataDir);
        std::string error;
        auto session = GameSession::create(o, error);
        if (!session) {
            state.SkipWithError(error.c_str());
            return;
        }
        const Autopilot& pilot = *session->autopilot();
        long frames = 0;
        const auto start = clock::now();
        auto unfinished = [&] { return frames == 0 || pilot.levelsWon() < campaignTowns(); };
        while (unfinished() && !pilot.gaveUp() && frames < long(kCampaignLimitPerTown * campaignTowns() / kFrame)) {
            const auto before = clock::now();
            session->frame(kFrame);
            const double took = std::chrono::duration<double>(clock::now() - before).count();
            ++frames;
            slowest = std::max(slowest, took);
            // The frames of a level's first second load it: the scene, the town, its navigation mesh.
            if (session->world().time().sceneTime >= 1.0) slowestPlay = std::max(slowestPlay, took);
        }
        wall += std::chrono::duration<double>(clock::now() - start).count();
        game += double(frames) * kFrame;
        if (unfinished()) {
            state.SkipWithError("the autopilot did not win every town");
            return;
        }
    }
    state.counters["wallSecondsPerGameMinute"] = wall / (game / 60);
    state.counters["slowestFrameMs"] = slowest * 1000;
    state.counters["slowestPlayFrameMs"] = slowestPlay * 1000;
    state.counters["gameSeconds"] = game / double(state.iterations());
}
BENCHMARK(BM_AutopilotCampaign)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
