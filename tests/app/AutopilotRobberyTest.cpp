// From a fresh save the autopilot robs the first shop the way a player would: the van parks, the
// boss and the crew get out and wipe out the gang, the boss stands in the shop's spot until its bar
// is full, the cash is paid, the robbery is counted in the save file and the chain moves on; then
// the boss boards the van again. The check reads only the report and the save file.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/state/SaveData.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

std::vector<nlohmann::json> named(const nlohmann::json& report, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (const auto& e : report["timeline"])
        if (e["event"] == name) out.push_back(e);
    return out;
}

} // namespace

TEST(AutopilotRobbery, FromAFreshSaveTheFirstShopIsRobbedPaidCountedAndTheChainMovesOn) {
    ShippedGame game;
    game.options().autopilot = true;
    ASSERT_TRUE(game.start()) << game.error();
    nlohmann::json r;
    for (double t = 5; t <= 120 && !game.session().autopilot()->homeward(); t += 0.5) r = game.runUntil(t);
    ASSERT_TRUE(game.session().autopilot()->homeward()) << r["timeline"].dump(1);
    r = game.runUntil(r["time"].get<double>() + 2.5);   // the next objective shows two seconds later

    const std::vector<std::string> want = {"parked at site", "crew out", "gang wiped", "placement entered",
                                           "delay started", "delay completed", "shop robbed", "objective completed",
                                           "boss boarded", "objective shown"};
    std::size_t next = 0;
    double parkedAt = -1;
    for (const auto& e : r["timeline"]) {
        if (next < want.size() && e["event"] == want[next]) ++next;
        if (e["event"] == "parked at site" && parkedAt < 0) parkedAt = e["t"];
    }
    EXPECT_EQ(next, want.size()) << r["timeline"].dump(1);
    ASSERT_EQ(named(r, "shop robbed").size(), 1u);
    ASSERT_EQ(named(r, "objective completed").size(), 1u);
    EXPECT_EQ(named(r, "delay cancelled").size(), 0u);
    const int cash = named(r, "shop robbed")[0]["cash"];
    const float reward = named(r, "objective completed")[0]["reward"];
    EXPECT_EQ(cash, 250);
    EXPECT_FLOAT_EQ(reward, 100);

    // Money: 10 a rival the boss shot, the bonus of 50 for the wiped gang, the cash and the reward.
    int bossKills = 0;
    for (const auto& e : named(r, "unit died")) bossKills += e["by"] == "Boss" && e["kind"] == "rival";
    EXPECT_GT(bossKills, 0);
    EXPECT_FLOAT_EQ(r["game"]["currency"].get<float>(), float(10 * bossKills + 50 + cash) + reward);
    // Every rise of the money sounds (each kill, the bonus, the cash, the reward); the objective once.
    EXPECT_EQ(r["sound"]["played"]["cash"], bossKills + 3);
    EXPECT_EQ(r["sound"]["played"]["objective"], 1);

    EXPECT_EQ(r["objectives"]["number"], 1);
    EXPECT_EQ(r["objectives"]["type"], "EscapePolice");
    EXPECT_EQ(r["objectives"]["text"], "Escape the police: drive home");
    EXPECT_EQ(r["sites"][0]["name"], "Site 2") << "the robbed site has left the list";
    EXPECT_FALSE(r["placements"][0]["shop"]["shown"].get<bool>());
    // Escaping the police starts at the van: the boss's arrow points at it.
    EXPECT_EQ(r["boss"]["arrowTarget"], "Van");

    std::string error;
    const auto saved = SaveData::fromXml(state_test::readBytes(game.dataDir() / "progress.save"), error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->playerSaveData.objectiveCompleted, 1);
    EXPECT_EQ(saved->playerSaveData.objectiveNumber, 1);
    EXPECT_FLOAT_EQ(saved->playerSaveData.currency, r["game"]["currency"].get<float>());
    EXPECT_FALSE(r["boss"]["onFoot"].get<bool>()) << "back in the van";
}
