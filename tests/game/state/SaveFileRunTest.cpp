// The save file and the analytics log across two runs of the program.
#include <gtest/gtest.h>

#include "tests/game/state/StateWorld.hpp"

namespace {

// Runs the game program headless for one second as a child process and returns the JSON report it
// writes. The test calls this twice on one data directory, so the files left there are all that
// links the two runs. Between the runs it edits the save through the game's own reader and writer,
// then looks for the edited values in the second report.
nlohmann::json runGame(const std::filesystem::path& dataDir) {
    const auto report = dataDir / "report.json";
    const std::string cmd = std::string(GETAWAY_BINARY) + " --headless --seconds 1 --data-dir '" + dataDir.string() +
                            "' --report '" + report.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // With exceptions turned off, text that is no JSON gives a discarded value here instead of
    // throwing.
    return nlohmann::json::parse(state_test::readBytes(report), nullptr, false);
}

} // namespace

TEST(SaveFileRun, TheFirstRunWritesTheScenesValuesAndTheNextReadsTheFileBack) {
    state_test::TempDir dir;
    const auto data = dir.path() / "getaway-crew";   // made by the program
    const auto first = runGame(data);
    const auto savePath = data / "progress.save";
    ASSERT_TRUE(std::filesystem::exists(savePath));
    EXPECT_EQ(first["save"]["path"], savePath.string());
    EXPECT_EQ(first["save"]["hasLoaded"], true);
    EXPECT_EQ(first["game"]["levelNo"], 1);
    EXPECT_EQ(first["game"]["isSoundOn"], true);
    EXPECT_EQ(first["game"]["isHapticOn"], true);
    EXPECT_EQ(first["game"]["currency"], 0);
    EXPECT_EQ(first["game"]["playingState"], "Idle");
    const auto lines = state_test::readBytes(data / "analytics.jsonl");
    // The log holds one JSON object per line, so the text is cut at the first line break before
    // parsing.
    EXPECT_EQ(nlohmann::json::parse(lines.substr(0, lines.find('\n')))["event"], "gameplay_started");

    // Progress made elsewhere: the next run takes it from the file.
    std::string error;
    auto saved = SaveData::fromXml(state_test::readBytes(savePath), error);
    ASSERT_TRUE(saved) << error;
    saved->playerSaveData.levelNo = 3;
    // 1234.5 has an exact float form, so the comparison with a double below needs no tolerance.
    saved->playerSaveData.currency = 1234.5f;
    saved->playerSaveData.isHapticOn = false;
    saved->playerSaveData.CurrentCrewNumber = 4;
    state_test::writeBytes(savePath, saved->toXml());

    const auto second = runGame(data);
    EXPECT_EQ(second["game"]["levelNo"], 3);
    EXPECT_EQ(second["game"]["currency"], 1234.5);
    EXPECT_EQ(second["game"]["isHapticOn"], false);
    EXPECT_EQ(second["save"]["playerSaveData"]["CurrentCrewNumber"], 4);
    EXPECT_EQ(state_test::readBytes(savePath), saved->toXml());
    const auto all = state_test::readBytes(data / "analytics.jsonl");
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 2);   // one gameplay start per run, appended
}
