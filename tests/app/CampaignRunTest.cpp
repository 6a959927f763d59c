// The report's campaign: every level played, in order, with its game time and how it ended, and the
// counts of wins, losses and restarts, as a check from outside reads them.
#include <gtest/gtest.h>

#include "engine/services/Timeline.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

std::string tapAt(double t, int x, int y) {
    return nlohmann::json{{"t", t}, {"finger", 0}, {"phase", "down"}, {"x", x}, {"y", y}}.dump() + "\n" +
           nlohmann::json{{"t", t + 0.1}, {"finger", 0}, {"phase", "up"}, {"x", x}, {"y", y}}.dump() + "\n";
}

double timeOf(const nlohmann::json& report, const std::string& event, int nth) {
    for (const auto& e : report["timeline"])
        if (e["event"] == event && nth-- == 0) return e["t"];
    return -1;
}

void expectPlay(const nlohmann::json& play, int level, const char* ended, double seconds) {
    EXPECT_EQ(play["level"], level);
    EXPECT_EQ(play["ended"], ended);
    EXPECT_NEAR(play["seconds"].get<double>(), seconds, 1e-6);
}

} // namespace

// On the small arena every level is a fight that the crew wins; the end panel's button starts the
// next one. Two wins and a third level under way: each play lasts from its load to its win, and the
// time on the winning panel counts for no level.
TEST(CampaignRun, EachLevelPlayedIsListedWithItsTimeAndOutcome) {
    ShippedGame game;
    game.options().contentDir = GETAWAY_SOURCE_DIR "/tests/data/fight";
    game.setScript(tapAt(6, 360, 800) + tapAt(12, 360, 800));
    ASSERT_TRUE(game.start()) << game.error();
    const nlohmann::json r = game.runUntil(14);

    const nlohmann::json& c = r["campaign"];
    EXPECT_EQ(c["levelsWon"], 2) << r["timeline"].dump(1);
    EXPECT_EQ(c["levelsLost"], 0);
    EXPECT_EQ(c["restarts"], 2);
    ASSERT_EQ(c["levels"].size(), 3u) << c.dump(1);
    const double restart1 = timeOf(r, "level restarted", 0), restart2 = timeOf(r, "level restarted", 1);
    ASSERT_GT(restart1, 0);
    ASSERT_GT(restart2, restart1);
    expectPlay(c["levels"][0], 1, "won", timeOf(r, "level won", 0));
    expectPlay(c["levels"][1], 2, "won", timeOf(r, "level won", 1) - restart1);
    expectPlay(c["levels"][2], 3, "playing", r["time"].get<double>() - restart2);
}

// Hours of play later, when the timeline has long let go of these plays, the campaign still lists
// them as they were.
TEST(CampaignRun, OutlivesTheTimelineOfALongRun) {
    ShippedGame game;
    game.options().contentDir = GETAWAY_SOURCE_DIR "/tests/data/fight";
    game.setScript(tapAt(6, 360, 800));
    ASSERT_TRUE(game.start()) << game.error();
    const nlohmann::json before = game.runUntil(10);
    ASSERT_GE(before["campaign"]["levelsWon"], 1) << before["timeline"].dump(1);
    EXPECT_EQ(before["timelineDropped"], 0);

    auto& timeline = game.session().world().service<eng::Timeline>();
    for (std::size_t i = 0; i < eng::Timeline::kRecentEntries; ++i) timeline.record("placement entered");
    const nlohmann::json after = buildReport(game.session());
    EXPECT_GT(after["timelineDropped"].get<int>(), 0);
    EXPECT_EQ(after["campaign"], before["campaign"]);   // no frame ran: not even the level in play moved on
}

// A restart from the pause menu abandons the level: it is listed as restarted, and the same level
// plays again from the start.
TEST(CampaignRun, ARestartFromThePauseMenuEndsThePlayAsRestarted) {
    ShippedGame game;
    game.setScript(R"({"t": 1.0, "key": "Escape"})"
                   "\n" +
                   tapAt(1.5, 360, 760));
    ASSERT_TRUE(game.start()) << game.error();
    const nlohmann::json r = game.runUntil(3);

    const nlohmann::json& c = r["campaign"];
    EXPECT_EQ(c["restarts"], 1) << r["timeline"].dump(1);
    EXPECT_EQ(c["levelsWon"], 0);
    EXPECT_EQ(c["levelsLost"], 0);
    ASSERT_EQ(c["levels"].size(), 2u) << c.dump(1);
    const double restart = timeOf(r, "level restarted", 0);
    expectPlay(c["levels"][0], 1, "restarted", restart);
    expectPlay(c["levels"][1], 1, "playing", r["time"].get<double>() - restart);
}

// Two fingers on the winning panel's button in the same frame start the next level once: one
// restart in the campaign, the won level and the next one under way.
TEST(CampaignRun, TwoTapsOnTheEndPanelInOneFrameRestartOnce) {
    auto finger = [](int id, double t, const char* phase) {
        return nlohmann::json{{"t", t}, {"finger", id}, {"phase", phase}, {"x", 360}, {"y", 800}}.dump() + "\n";
    };
    ShippedGame game;
    game.options().contentDir = GETAWAY_SOURCE_DIR "/tests/data/fight";
    game.setScript(finger(0, 6, "down") + finger(1, 6, "down") + finger(0, 6.1, "up") + finger(1, 6.1, "up"));
    ASSERT_TRUE(game.start()) << game.error();
    const nlohmann::json r = game.runUntil(8);

    const nlohmann::json& c = r["campaign"];
    EXPECT_EQ(c["levelsWon"], 1) << r["timeline"].dump(1);
    EXPECT_EQ(c["restarts"], 1);
    ASSERT_EQ(c["levels"].size(), 2u) << c.dump(1);
    EXPECT_EQ(c["levels"][0]["ended"], "won");
    EXPECT_EQ(c["levels"][1]["level"], 2);
    EXPECT_EQ(c["levels"][1]["ended"], "playing");
}
