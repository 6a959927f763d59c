// The autopilot wins each of the shipped towns, one test a level, each within its own limit of game
// time: level 1 from a fresh save, the others each from a save made by hand in the shape of the one
// the game writes when the level before is won (its number, the chain from its start, the crew, gun
// and money a player has by then); the levels do not hand their saves on to each other. After
// the win it taps the winning panel's button and the next level starts, as the counting rules say:
// after the last town the first again, with the level text counting on; after a loss it taps RETRY and plays
// the same level again. The checks read only the report and the save file (the campaign section
// says which levels were played and how each ended).
#include <gtest/gtest.h>

#include "game/state/SaveData.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

struct LevelRun {
    int level;
    double limit;   // seconds of game time to win it in
};

void PrintTo(const LevelRun& run, std::ostream* os) { *os << "level " << run.level << " within " << run.limit << " s"; }

// The save the game writes as level `level - 1` is won, for a player who bought the first gun and
// the second crew member on the way.
SaveData saveAtLevel(int level) {
    SaveData save;
    save.saveName = "progress";
    PlayerSaveData& p = save.playerSaveData;
    p.isSoundOn = p.isHapticOn = true;
    p.levelNo = p.levelNoText = p.specialLevel = level;
    p.CurrentCrewNumber = 2;
    p.CurrentWeaponDamageLevel = 2;
    p.PlayerWeaponDamage = 8;
    p.currency = 400;
    return save;
}

int levelsWon(const nlohmann::json& report) { return report.contains("campaign") ? report["campaign"]["levelsWon"].get<int>() : 0; }

class AutopilotCampaign : public ::testing::TestWithParam<LevelRun> {};

TEST_P(AutopilotCampaign, WinsTheLevelTapsNextAndTheLevelThatFollowsStarts) {
    const LevelRun run = GetParam();
    ShippedGame game;
    if (run.level > 1) state_test::writeBytes(game.dataDir() / "progress.save", saveAtLevel(run.level).toXml());
    game.options().autopilot = true;
    ASSERT_TRUE(game.start()) << game.error();
    nlohmann::json r = game.runUntil(0);
    for (double t = 5; t <= run.limit && levelsWon(r) == 0; t += 5) r = game.runUntil(t);
    ASSERT_EQ(levelsWon(r), 1) << "not won in " << run.limit << " s: " << r["autopilot"].dump(1);
    // Three seconds more: one to read the panel, the tap, the reload and the next level under way.
    r = game.runUntil(r["time"].get<double>() + 3);

    // Lost tries along the way played this level again; then it was won and the next one plays.
    const int next = run.level % r["game"]["finalLevelNo"].get<int>() + 1;   // the last town wraps round to the first
    const auto& plays = r["campaign"]["levels"];
    ASSERT_GE(plays.size(), 2u) << plays.dump();
    for (std::size_t i = 0; i + 1 < plays.size(); ++i) {
        EXPECT_EQ(plays[i]["level"], run.level) << plays.dump();
        EXPECT_EQ(plays[i]["ended"], i + 2 == plays.size() ? "won" : "lost") << plays.dump();
    }
    EXPECT_EQ(plays.back()["level"], next);
    EXPECT_EQ(plays.back()["ended"], "playing");
    const auto& pilot = r["autopilot"];
    EXPECT_EQ(pilot["levelsWon"], 1);
    EXPECT_FALSE(pilot["gaveUp"].get<bool>());
    // The confetti goes off with the win, while the winning panel shows: before the tap restarts.
    std::vector<std::string> afterWin;
    bool won = false;
    for (const auto& e : r["timeline"]) {
        won = won || e["event"] == "level won";
        if (won && (e["event"] == "confetti" || e["event"] == "level restarted")) afterWin.push_back(e["event"]);
    }
    EXPECT_EQ(afterWin, (std::vector<std::string>{"confetti", "level restarted"})) << r["timeline"].dump(1);
    for (const auto& e : pilot["stuck"]) EXPECT_TRUE(e["over"].get<bool>()) << "stuck for good: " << e.dump();

    // The next level is the one loaded and saved, its chain from the start; the text counts on.
    EXPECT_EQ(r["level"]["levelNo"], next);
    EXPECT_EQ(r["level"]["levelObject"], "Level" + std::to_string(next));
    EXPECT_EQ(r["game"]["levelNoText"], run.level + 1);
    EXPECT_FALSE(r["game"]["hasWon"].get<bool>()) << "the winning panel is gone";
    EXPECT_EQ(r["objectives"]["number"], 0);
    EXPECT_EQ(r["objectives"]["shopsRobbed"], 0);

    std::string error;
    const auto saved = SaveData::fromXml(state_test::readBytes(game.dataDir() / "progress.save"), error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->playerSaveData.levelNo, next);
    EXPECT_EQ(saved->playerSaveData.levelNoText, run.level + 1);
    EXPECT_EQ(saved->playerSaveData.objectiveNumber, 0);
    EXPECT_EQ(saved->playerSaveData.objectiveCompleted, 0);
}

// With a van of a single point of health the police's first hit wrecks it: the autopilot taps the
// losing panel's RETRY and sets out again in the same level, from the mansion to the van.
TEST(AutopilotCampaignLoss, OnALossItTapsRetryAndPlaysTheSameLevelAgain) {
    ShippedGame game;
    SaveData save = saveAtLevel(1);
    save.playerSaveData.VanHealth = 1;
    state_test::writeBytes(game.dataDir() / "progress.save", save.toXml());
    game.options().autopilot = true;
    ASSERT_TRUE(game.start()) << game.error();
    nlohmann::json r = game.runUntil(0);
    for (double t = 1; t <= 90 && r["game"]["outcome"] != "lost"; t += 1) r = game.runUntil(t);
    ASSERT_EQ(r["game"]["outcome"], "lost") << r["timeline"].dump(1);
    const double lostAt = r["time"];
    r = game.runUntil(lostAt + 6);

    EXPECT_EQ(r["autopilot"]["levelsLost"], 1);
    EXPECT_EQ(r["autopilot"]["levelsWon"], 0);
    const auto& plays = r["campaign"]["levels"];
    ASSERT_EQ(plays.size(), 2u) << plays.dump();
    EXPECT_EQ(plays[0]["ended"], "lost");
    EXPECT_EQ(plays[1]["level"], 1);
    EXPECT_EQ(plays[1]["ended"], "playing");
    EXPECT_EQ(r["hud"]["panels"]["losing"], false);
    bool outAgain = false;
    for (const auto& e : r["timeline"]) outAgain = outAgain || (e["event"] == "left mansion" && e["t"].get<double>() > lostAt);
    EXPECT_TRUE(outAgain) << "out of the mansion again after the restart";
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotCampaign,
                         ::testing::Values(LevelRun{1, 240}, LevelRun{2, 240}, LevelRun{3, 360}, LevelRun{4, 360}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

} // namespace
