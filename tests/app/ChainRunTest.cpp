// The objective chain of the first level across a loss and across a quit, played by the autopilot:
// whatever point of the chain the save stood at, every objective of the level is completed exactly
// once and the level is won. Read from the report's timeline only.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "game/state/SaveData.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

// The first level's objectives as the shipped level data lists them.
const nlohmann::json& levelOneObjectives() {
    static const nlohmann::json list =
        nlohmann::json::parse(state_test::readBytes(GETAWAY_SOURCE_DIR "/content/towns/Level1.json"))["level"]["objectivesDatas"];
    return list;
}

// The timeline up to its first "level won" (the whole of it when the level was not won).
std::vector<nlohmann::json> untilWon(const nlohmann::json& report) {
    std::vector<nlohmann::json> out;
    for (const auto& e : report["timeline"]) {
        out.push_back(e);
        if (e["event"] == "level won") break;
    }
    return out;
}

std::size_t countOf(const std::vector<nlohmann::json>& timeline, const char* event) {
    return std::size_t(std::count_if(timeline.begin(), timeline.end(), [&](const nlohmann::json& e) { return e["event"] == event; }));
}

// Completions by objective number.
std::map<int, int> completions(const std::vector<nlohmann::json>& timeline) {
    std::map<int, int> out;
    for (const auto& e : timeline)
        if (e["event"] == "objective completed") out[e["number"].get<int>()] += 1;
    return out;
}

// A completion settled at load comes before anything of the restarted level is shown: the escape of
// a robbery played since is done by driving home, never settled during its chase.
void expectSettledOnlyAtALoad(const std::vector<nlohmann::json>& timeline) {
    bool shownSinceLoad = false;
    for (const auto& e : timeline) {
        if (e["event"] == "level restarted") shownSinceLoad = false;
        if (e["event"] == "objective shown") shownSinceLoad = true;
        if (e["event"] == "objective completed" && e.value("settled", false)) {
            EXPECT_FALSE(shownSinceLoad) << "settled in play: " << e.dump();
        }
    }
}

void expectEachObjectiveOnce(const std::map<int, int>& done) {
    const std::size_t n = levelOneObjectives().size();
    EXPECT_EQ(done.size(), n);
    for (int i = 0; i < int(n); ++i) EXPECT_EQ(done.count(i) ? done.at(i) : 0, 1) << "objective " << i;
}

int levelsWon(const nlohmann::json& report) { return report.contains("campaign") ? report["campaign"]["levelsWon"].get<int>() : 0; }

nlohmann::json runUntilWon(ShippedGame& game, double from, double limit) {
    nlohmann::json r = game.runUntil(from);
    for (double t = from + 5; t <= limit && levelsWon(r) == 0; t += 5) r = game.runUntil(t);
    return r;
}

} // namespace

// A van of a single point of health is wrecked in the first chase; the level restarts at home with
// the save standing on the escape. The chain goes on from what the world can still do.
TEST(ChainRun, AVanWreckedInTheChaseStillCompletesEveryObjectiveOnceAndWinsTheLevel) {
    ShippedGame game;
    SaveData save;
    save.saveName = "progress";
    save.playerSaveData.VanHealth = 1;
    state_test::writeBytes(game.dataDir() / "progress.save", save.toXml());
    game.options().autopilot = true;
    ASSERT_TRUE(game.start()) << game.error();
    const nlohmann::json r = runUntilWon(game, 0, 240);
    const std::vector<nlohmann::json> timeline = untilWon(r);
    ASSERT_EQ(levelsWon(r), 1) << nlohmann::json(timeline).dump(1);
    ASSERT_GE(countOf(timeline, "van wrecked"), 1u) << "the van was wrecked on the way";

    expectEachObjectiveOnce(completions(timeline));
    float paid = 0, listed = 0;
    for (const auto& e : timeline)
        if (e["event"] == "objective completed") paid += e["reward"].get<float>();
    for (const auto& o : levelOneObjectives()) listed += o["reward"].get<float>();
    EXPECT_FLOAT_EQ(paid, listed) << "every reward of the level, once";
    expectSettledOnlyAtALoad(timeline);
}

// The program quit during a chase and started again from its save: the chain goes on from what the
// world can still do, and the two runs together complete each objective once.
TEST(ChainRun, AQuitDuringAChaseAndAStartFromItsSaveCompleteEveryObjectiveOnce) {
    for (const std::size_t chase : {1u, 2u}) {
        SCOPED_TRACE("quit in chase " + std::to_string(chase));
        ShippedGame game;
        game.options().autopilot = true;
        ASSERT_TRUE(game.start()) << game.error();
        nlohmann::json first = game.runUntil(0);
        double t = 0;
        while (t < 200 && countOf(untilWon(first), "chase started") < chase) first = game.runUntil(t += 0.5);
        first = game.runUntil(t + 1);   // under way home
        const std::vector<nlohmann::json> before = untilWon(first);
        ASSERT_EQ(countOf(before, "chase started"), chase) << nlohmann::json(before).dump(1);
        ASSERT_EQ(levelsWon(first), 0);
        game.stop();

        ASSERT_TRUE(game.start()) << game.error();
        const nlohmann::json second = runUntilWon(game, 0, 240);
        const std::vector<nlohmann::json> after = untilWon(second);
        ASSERT_EQ(levelsWon(second), 1) << nlohmann::json(after).dump(1);
        std::map<int, int> done = completions(before);
        for (const auto& [number, times] : completions(after)) done[number] += times;
        expectEachObjectiveOnce(done);
        expectSettledOnlyAtALoad(after);
    }
}
