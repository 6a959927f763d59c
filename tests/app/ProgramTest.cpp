#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/game/state/StateWorld.hpp"

namespace fs = std::filesystem;

namespace {

// Runs the built getaway program in its own folder, as someone checking the game would.
class Program : public ::testing::Test {
protected:
    // In "data" unless `args` name a data directory; `env` goes before the program ("env -u DISPLAY").
    int run(const std::string& args, const std::string& env = "") {
        const std::string data = args.find("--data-dir") == std::string::npos ? " --data-dir data" : "";
        const std::string cmd = "cd '" + dir.string() + "' && " + env + " '" GETAWAY_BINARY "' " + args + data +
                                " > out.txt 2> err.txt";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write(const std::string& name, const std::string& text) const {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << text;
    }
    state_test::TempDir temp;
    const fs::path dir = temp.path();
};

TEST_F(Program, HeadlessRunWritesTheReport) {
    ASSERT_EQ(run("--headless --seconds 3 --seed 7 --report r.json"), 0) << read("err.txt");
    const auto report = nlohmann::json::parse(read("r.json"));
    EXPECT_EQ(report.at("frames"), 180);
    EXPECT_NEAR(report.at("time").get<double>(), 3.0, 1e-3);
    EXPECT_EQ(report.at("seed"), 7);
    EXPECT_GT(report.at("realTime").get<double>(), 0.0);
}

// The same seed, level data and input script give the same game: two runs report the same down to
// the last digit, but for the wall-clock time they took. The script walks the boss out of the
// mansion (the van takes him in), drags on, opens and closes the settings and pauses, so that
// every system has its say.
TEST_F(Program, TheSameSeedAndScriptGiveTheSameReport) {
    write("script.jsonl", R"({"t": 0.2, "finger": 0, "phase": "down", "x": 360, "y": 1000}
{"t": 0.3, "finger": 0, "phase": "move", "x": 360, "y": 740}
{"t": 5.0, "finger": 0, "phase": "move", "x": 560, "y": 900}
{"t": 7.0, "finger": 0, "phase": "move", "x": 300, "y": 820}
{"t": 9.0, "finger": 0, "phase": "up", "x": 300, "y": 820}
{"t": 9.2, "finger": 0, "phase": "down", "x": 68, "y": 68}
{"t": 9.3, "finger": 0, "phase": "up", "x": 68, "y": 68}
{"t": 9.6, "finger": 0, "phase": "down", "x": 360, "y": 850}
{"t": 9.7, "finger": 0, "phase": "up", "x": 360, "y": 850}
{"t": 10.5, "key": "Escape"}
{"t": 11.0, "key": "Escape"}
)");
    auto report = [&](const char* name) {
        fs::remove_all(dir / "data");   // each run starts from no save, in the same place
        EXPECT_EQ(run(std::string("--headless --seconds 12 --seed 11 --input-script script.jsonl --report ") + name), 0)
            << read("err.txt");
        auto r = nlohmann::json::parse(read(name));
        EXPECT_GT(r.at("realTime").get<double>(), 0.0);
        r.erase("realTime");
        return r;
    };
    const auto first = report("first.json");
    const auto second = report("second.json");
    EXPECT_FALSE(first.at("boss").at("inMansion").get<bool>()) << "the boss got out of the mansion";
    EXPECT_FALSE(first.at("timeline").empty()) << "and something happened";
    EXPECT_EQ(first.dump(1), second.dump(1));
}

// Headless without --seconds the autopilot plays the campaign and the program stops once the last
// town is won and the next one has started: the first again, with the level text counting on.
TEST_F(Program, HeadlessAutopilotPlaysUntilEveryTownIsWon) {
    ASSERT_EQ(run("--headless --autopilot --report r.json"), 0) << read("err.txt");
    const auto report = nlohmann::json::parse(read("r.json"));
    const auto& campaign = report.at("campaign");
    const int towns = report.at("game").at("finalLevelNo");
    EXPECT_EQ(towns, 4) << "the towns of the level list";
    EXPECT_EQ(campaign.at("levelsWon"), towns);
    std::vector<int> won, want;
    for (const auto& play : campaign.at("levels"))
        if (play.at("ended") == "won") won.push_back(play.at("level"));
    for (int town = 1; town <= towns; ++town) want.push_back(town);
    EXPECT_EQ(won, want);
    EXPECT_EQ(campaign.at("levels").back().at("ended"), "playing");
    EXPECT_LT(campaign.at("levels").back().at("seconds").get<double>(), 2.0) << "it stops as the next level starts";
    EXPECT_EQ(report.at("game").at("levelNo"), 1);
    EXPECT_EQ(report.at("game").at("levelNoText"), towns + 1);
    EXPECT_FALSE(report.at("autopilot").at("gaveUp").get<bool>());
}

// The campaign is as long as the level data says: on the small arena, whose scene counts five levels,
// the program stops after the fifth win, not the fourth.
TEST_F(Program, TheCampaignWinsAsManyTownsAsTheLevelDataCounts) {
    fs::copy(GETAWAY_SOURCE_DIR "/tests/data/fight", dir / "fight", fs::copy_options::recursive);
    std::string scene = read("fight/scenes/Main.json");
    const auto at = scene.find("\"finalLevelNo\": 4");
    ASSERT_NE(at, std::string::npos);
    scene.replace(at, std::string("\"finalLevelNo\": 4").size(), "\"finalLevelNo\": 5");
    write("fight/scenes/Main.json", scene);
    ASSERT_EQ(run("--headless --autopilot --content fight --report r.json"), 0) << read("err.txt");
    const auto report = nlohmann::json::parse(read("r.json"));
    std::vector<int> won;
    for (const auto& play : report.at("campaign").at("levels"))
        if (play.at("ended") == "won") won.push_back(play.at("level"));
    EXPECT_EQ(won, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(report.at("game").at("levelNo"), 1);
    EXPECT_EQ(report.at("game").at("levelNoText"), 6);
}

// What the run itself needs and cannot have is a failure of the run (1), not of the arguments (2).
TEST_F(Program, RunFailuresExitWithOneAndSayWhy) {
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--headless --seconds 0.1 --report missing/folder/r.json", "missing/folder/r.json"},
        {"--headless --seconds 0.1 --data-dir taken", "taken"},
        // Playing needs a display; SDL is kept to X11 so that no other driver finds one.
        {"--seconds 0.1 --data-dir data-x11", "cannot open a window"},
    };
    write("taken", "a file where the data directory should be");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args, "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11"), 1);
        EXPECT_NE(read("err.txt").find(c.says), std::string::npos) << read("err.txt");
    }
}

// Two programs on one data directory: the second stops at once, saying which process plays there,
// and neither the save nor the analytics log gets a word from it.
TEST_F(Program, ASecondProgramOnTheSameDataDirectoryStopsAndSaysWho) {
    const auto data = dir / "data";
    const std::string first = "cd '" + dir.string() + "' && exec '" GETAWAY_BINARY "' --headless --remote --data-dir data > first.txt 2>&1";
    FILE* input = ::popen(first.c_str(), "w");   // plays until its standard input closes
    ASSERT_NE(input, nullptr);
    std::string holder;
    for (int i = 0; i < 600 && holder.empty(); ++i) {   // until it has the lock and has saved
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (fs::exists(data / "progress.save")) holder = read("data/getaway.lock");
    }
    ASSERT_FALSE(holder.empty()) << read("first.txt");
    holder.pop_back();   // the line end
    const std::string save = read("data/progress.save"), analytics = read("data/analytics.jsonl");

    EXPECT_EQ(run("--headless --seconds 1 --data-dir data --report r.json"), 1);
    EXPECT_NE(read("err.txt").find("data is in use by another getaway (process " + holder + ")"), std::string::npos)
        << read("err.txt");
    EXPECT_FALSE(fs::exists(dir / "r.json")) << "it did not play";
    EXPECT_EQ(read("data/progress.save"), save);
    EXPECT_EQ(read("data/analytics.jsonl"), analytics);

    const int status = ::pclose(input);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read("first.txt");
    EXPECT_EQ(run("--headless --seconds 0.5 --data-dir data"), 0) << "free again: " << read("err.txt");
}

TEST_F(Program, BadArgumentsContentOrScriptExitWithTwoAndSayWhere) {
    fs::copy(GETAWAY_SOURCE_DIR "/content", dir / "content", fs::copy_options::recursive);
    write("broken/project.json", read("content/project.json"));
    write("broken/scenes/Main.json", R"({"objects": [{"name": "A", "colour": "red"}]})");
    // A level whose ground no mesh could be built on.
    write("navless/project.json", read("content/project.json"));
    write("navless/scenes/Main.json", R"({"objects": [{"name": "Town", "components": [
        {"type": "NavMeshSurface", "fields": {"cellSize": 0, "agentRadius": -1}}]}]})");
    write("bad.jsonl", "{\"t\":0,\"key\":\"M\"}\n{\"t\":0.5,\"finger\":0}\n");
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--headless --seconds 1 --bogus", "--bogus"},
        {"--headless --seconds 1 --content broken", "scenes/Main.json"},
        {"--headless --seconds 1 --content broken", "/objects/0/colour"},
        {"--headless --seconds 1 --content navless", "\"cellSize\" must be from 0.05 to 5, got 0"},
        {"--headless --seconds 1 --content navless", "/objects/0/components/0/fields/agentRadius"},
        {"--headless --seconds 1 --input-script bad.jsonl", "bad.jsonl:2:"},
        {"--headless --seconds 1 --screen 0x0", "--screen"},
        {"--headless --seconds 1 --scene Nowhere", "--scene Nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args), 2);
        EXPECT_NE(read("err.txt").find(c.says), std::string::npos) << read("err.txt");
    }
    // The copied content folder itself is good.
    EXPECT_EQ(run("--headless --seconds 0.5 --content content"), 0) << read("err.txt");
}

// Whatever is found in the data directory, a run starts, ends, writes its report and keeps its
// files inside the folder.
TEST_F(Program, HostileDataDirectoryNeitherStopsNorLeadsARunAstray) {
    const auto data = dir / "data";
    const auto outside = dir / "outside.txt";
    auto saveNaming = [](const std::string& name, const std::string& more = "") {
        return "<SaveData><saveName>" + name + "</saveName><playerSaveData>" + more + "</playerSaveData></SaveData>";
    };
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::function<void(const nlohmann::json& save)> check;
    };
    const Case cases[] = {
        {"a name that is not UTF-8", [&] { state_test::writeBytes(data / "progress.save", saveNaming("bad\xff\xfe", "<levelNo>3</levelNo>")); },
         [](const nlohmann::json& save) {
             EXPECT_EQ(save.at("saveName"), "progress");
             EXPECT_EQ(save.at("playerSaveData").at("levelNo"), 3);
         }},
        {"a group level that overflows the HUD's sums",
         [&] { state_test::writeBytes(data / "progress.save", saveNaming("progress", "<groupLevel>2147483644</groupLevel>")); },
         [](const nlohmann::json& save) { EXPECT_EQ(save.at("playerSaveData").at("groupLevel"), 1000000); }},
        {"a FIFO as the save", [&] { ::mkfifo((data / "progress.save").c_str(), 0600); },
         [](const nlohmann::json& save) { EXPECT_NE(save.at("movedAside"), ""); }},
        {"a FIFO where the temporary file used to go", [&] { ::mkfifo((data / "progress.save.tmp").c_str(), 0600); },
         [](const nlohmann::json& save) { EXPECT_EQ(save.at("writable"), true); }},
        {"links to outside", [&] {
             fs::create_symlink(outside, data / "progress.save.tmp");
             fs::create_symlink(outside, data / "analytics.jsonl");
         },
         [&](const nlohmann::json&) {
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "progress.save")));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        fs::create_directories(data);
        state_test::writeBytes(outside, "outside");
        c.plant();
        // A run that waited on a FIFO would never end: cut it short and fail instead.
        ASSERT_EQ(run("--headless --seconds 1 --report r.json", "timeout 60 "), 0) << read("err.txt");
        const auto report = nlohmann::json::parse(read("r.json"));
        c.check(report.at("save"));
        EXPECT_EQ(state_test::readBytes(outside), "outside");
    }
}

// A write the system refuses, a file-size limit as a full or read-only folder, is a failed write:
// the game plays on, leaves no temporary file, and the report and the exit code say what was lost.
TEST_F(Program, WritesTheSystemRefusesLetTheGamePlayOnAndSaySo) {
    struct Case {
        const char* what;
        const char* env;
        const char* dataDir;
        int exitCode;
        bool saved;
    };
    const Case cases[] = {
        // The save fits, the navigation caches (about 100 KB each) do not: only a cache is lost.
        {"a 32 KB file-size limit", "ulimit -f 64 &&", "data", 0, true},
        // Nothing can be made there, even by root.
        {"a folder no file can be written in", "", "/proc/self", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "data");
        EXPECT_EQ(run(std::string("--headless --seconds 1 --report r.json --data-dir ") + c.dataDir, c.env), c.exitCode)
            << read("err.txt");
        const auto save = nlohmann::json::parse(read("r.json")).at("save");
        EXPECT_EQ(save.at("writable"), c.saved);
        EXPECT_GT(save.at("dataDir").at("failedWrites").get<int>(), 0);
        EXPECT_NE(save.at("dataDir").at("lastError").get<std::string>(), "");
        EXPECT_EQ(read("err.txt").find("not saved") != std::string::npos, !c.saved) << read("err.txt");
        std::error_code none;
        for (const auto& f : fs::directory_iterator(dir / "data", none)) {
            EXPECT_EQ(f.path().string().find(".tmp-"), std::string::npos) << f.path();
        }
    }
}

// The live mode's reader gone before the first state line: the run still ends and writes its report.
TEST_F(Program, LiveModeOutlivesTheReaderOfItsOutput) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const std::string cmd = "cd '" + dir.string() + "' && '" GETAWAY_BINARY "' --headless --remote --remote-every 1 --data-dir data"
                            " --report r.json < /dev/null 2> err.txt >&" + std::to_string(fds[1]);
    const int status = std::system(cmd.c_str());
    ::close(fds[1]);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << read("err.txt");
    EXPECT_EQ(WEXITSTATUS(status), 0) << read("err.txt");
    EXPECT_NE(read("err.txt").find("no more state lines"), std::string::npos) << read("err.txt");
    EXPECT_TRUE(nlohmann::json::parse(read("r.json")).contains("frames"));
}

} // namespace
