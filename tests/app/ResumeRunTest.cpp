// Progress survives the program: a run of level 2 killed hard in the middle of the level starts again
// where the save file left it. Played by the built program with the autopilot, killed with SIGKILL
// as a phone's system kills an app, and checked from the second run's report.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "game/state/SaveData.hpp"
#include "tests/game/state/StateWorld.hpp"

namespace fs = std::filesystem;

namespace {

class ResumeRun : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir / "data"); }
    void TearDown() override {
        if (child > 0) {   // a run the test did not get to kill
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }

    // The built program in the test's folder, its output in out.txt and err.txt.
    void startProgram(const std::vector<std::string>& args) {
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only calls that are safe between fork and exec in a program with threads.
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
            std::vector<char*> argv = {const_cast<char*>(GETAWAY_BINARY)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(GETAWAY_BINARY, argv.data());
            ::_exit(127);
        }
    }
    // The save as the program last wrote it; a save not there yet reads as a new record.
    SaveData saved() const {
        std::string error;
        return SaveData::fromXml(state_test::readBytes(dir / "data/progress.save"), error).value_or(SaveData{});
    }
    // Whether the program is still running (one that has ended is done with).
    bool running() {
        if (::waitpid(child, nullptr, WNOHANG) == 0) return true;
        child = -1;
        return false;
    }

    state_test::TempDir temp;
    const fs::path dir = temp.path();
    pid_t child = -1;
};

} // namespace

// Level 2 from a save with a better gun: the autopilot robs the first shop, drives home and hires a
// crew member there, as the objectives ask, and sets out for the next shop. Escape then pauses the
// game in the middle of the level, so that the kill cannot come after the level's end however late
// it comes. The second run shows the saved progress, in play.
TEST_F(ResumeRun, ARunKilledInTheMiddleOfLevelTwoResumesThereWithItsProgress) {
    SaveData start;
    start.saveName = "progress";
    PlayerSaveData& p = start.playerSaveData;
    p.levelNo = p.levelNoText = p.specialLevel = 2;
    p.groupLevel = 1;
    p.currency = 100;
    p.CurrentWeaponDamageLevel = 2;
    p.PlayerWeaponDamage = 8;
    state_test::writeBytes(dir / "data/progress.save", start.toXml());
    state_test::writeBytes(dir / "pause.jsonl", "{\"t\": 45, \"key\": \"Escape\"}\n");

    startProgram({"--headless", "--autopilot", "--seconds", "3600", "--data-dir", "data",
                  "--input-script", "pause.jsonl"});
    auto changed = [&](const PlayerSaveData& s) {
        return s.CurrentCrewNumber > p.CurrentCrewNumber && s.objectiveNumber > p.objectiveNumber && s.currency != p.currency;
    };
    while (running() && !changed(saved().playerSaveData)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(running()) << "the run ended before the progress showed in the save\n" << state_test::readBytes(dir / "err.txt");
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    child = -1;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed, not ended";
    const PlayerSaveData before = saved().playerSaveData;
    ASSERT_EQ(before.levelNo, 2) << "killed in the middle of the level";
    EXPECT_EQ(before.CurrentCrewNumber, 2);
    EXPECT_GE(before.objectiveCompleted, 1);

    const std::string again = "cd '" + dir.string() + "' && '" GETAWAY_BINARY "' --headless --seconds 0.5 --data-dir data"
                              " --report r.json > out.txt 2> err.txt";
    ASSERT_EQ(std::system(again.c_str()), 0) << state_test::readBytes(dir / "err.txt");
    const nlohmann::json r = nlohmann::json::parse(state_test::readBytes(dir / "r.json"));

    EXPECT_EQ(r["level"]["levelNo"], 2);
    EXPECT_EQ(r["level"]["levelObject"], "Level2");
    EXPECT_EQ(r["campaign"]["levels"][0]["level"], 2);
    EXPECT_FLOAT_EQ(r["game"]["currency"].get<float>(), before.currency);
    EXPECT_EQ(r["crew"]["hired"], before.CurrentCrewNumber);
    EXPECT_EQ(r["crew"]["active"], before.CurrentCrewNumber);
    EXPECT_EQ(r["upgrades"]["crew"]["level"], before.CurrentCrewNumber);
    EXPECT_EQ(r["upgrades"]["weapon"]["level"], before.CurrentWeaponDamageLevel);
    EXPECT_EQ(r["upgrades"]["van"]["level"], before.CurrentVanHealthLevel);
    EXPECT_EQ(r["objectives"]["number"], before.objectiveNumber);
    EXPECT_EQ(r["objectives"]["shopsRobbed"], before.objectiveCompleted);
    EXPECT_EQ(r["sites"].size(), 3u - std::size_t(before.objectiveCompleted)) << "the robbed shops stay robbed";
}
