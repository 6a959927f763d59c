// Start: the wall time from launching the program until it has drawn one frame and exited, which is
// what a test harness waits for (the first frame itself comes a little earlier: the teardown is
// included). Each iteration runs `getaway` for one frame and waits for it to exit:
// headless, and in a window (needs a display; run it under the screenshots' virtual display):
//   xvfb-run -a -s "-screen 0 1280x1440x24" build/release/bench/start_bench
// "cold" starts with an empty data directory, so the navigation mesh is built; "warm" reuses one
// whose cached mesh a first run left there. BM_StartEmptyWindow launches bench/floor/empty_window,
// which opens a window and clears it once: the least any windowed start can take here.
// GETAWAY_START_BINARY=path launches another build of the game in place of this tree's, so that two
// builds can be measured in turns by the same benchmark.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* gameBinary() {
    const char* other = std::getenv("GETAWAY_START_BINARY");
    return other && *other ? other : GETAWAY_BINARY;
}

// Runs a program with the arguments, its output thrown away; its exit status, or -1.
int run(const char* binary, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, binary, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

fs::path dataDir(const char* name) { return fs::temp_directory_path() / ("getaway-start-bench-" + std::string(name)); }

void start(benchmark::State& state, bool windowed, bool warm) {
    if (windowed && !std::getenv("DISPLAY")) {
        state.SkipWithError("skipped, no display");
        return;
    }
    const fs::path dir = dataDir(windowed ? (warm ? "window-warm" : "window-cold") : (warm ? "headless-warm" : "headless-cold"));
    std::vector<std::string> args = {"--seconds", "0.0166", "--data-dir", dir.string()};
    if (!windowed) args.insert(args.begin(), "--headless");
    fs::remove_all(dir);
    if (warm && run(gameBinary(), args) != 0) {
        state.SkipWithError("the first run failed");
        return;
    }
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            fs::remove_all(dir);
            state.ResumeTiming();
        }
        if (run(gameBinary(), args) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
    fs::remove_all(dir);
}

void BM_StartEmptyWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("skipped, no display");
        return;
    }
    for (auto _ : state)
        if (run(EMPTY_WINDOW_BINARY, {}) != 0) {
            state.SkipWithError("the empty window failed");
            break;
        }
}

void BM_StartHeadlessCold(benchmark::State& state) { start(state, false, false); }
void BM_StartHeadlessWarm(benchmark::State& state) { start(state, false, true); }
void BM_StartWindowCold(benchmark::State& state) { start(state, true, false); }
void BM_StartWindowWarm(benchmark::State& state) { start(state, true, true); }
BENCHMARK(BM_StartHeadlessCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartHeadlessWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartWindowCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartWindowWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartEmptyWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
