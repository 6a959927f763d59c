#include <gtest/gtest.h>

#include "game/combat/AI_Manager.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

std::vector<std::string> events(const nlohmann::json& report) {
    std::vector<std::string> out;
    for (const auto& e : report["timeline"]) out.push_back(e["event"]);
    return out;
}

std::size_t indexOf(const std::vector<std::string>& got, const std::string& e) {
    return std::size_t(std::find(got.begin(), got.end(), e) - got.begin());
}

} // namespace

// With the chasing stars up (as a robbery leaves them) the autopilot takes the boss to the van: his
// boarding starts the chase, the police car turns up at a road point near him and chases, the rear
// guns come out with the crew and shoot back, and the police car is wrecked and comes back repaired
// at its station. Read from the report, as a check from outside would.
TEST(ChaseRun, BoardingUnderTheStarsStartsAChaseThatTheRearGunsWin) {
    ShippedGame game;
    game.options().autopilot = true;
    ASSERT_TRUE(game.start()) << game.error();
    game.runUntil(0.5);
    ASSERT_NE(AI_Manager::instance, nullptr);
    AI_Manager::instance->RunPolice();

    nlohmann::json r;
    bool gunsSeenOut = false;
    for (double t = 1; t <= 60; t += 0.5) {
        r = game.runUntil(t);
        gunsSeenOut = gunsSeenOut || r["backGuns"]["shown"].get<bool>();
        if (indexOf(events(r), "police respawned") < events(r).size()) break;
    }
    const std::vector<std::string> got = events(r);
    ASSERT_LT(indexOf(got, "police respawned"), got.size()) << r["timeline"].dump(1) << r["police"].dump(1);
    EXPECT_LT(indexOf(got, "boss boarded"), indexOf(got, "chase started"));
    EXPECT_LT(indexOf(got, "chase started"), indexOf(got, "police wrecked"));
    EXPECT_LT(indexOf(got, "police wrecked"), indexOf(got, "police respawned"));
    EXPECT_TRUE(gunsSeenOut);
    EXPECT_FALSE(r["backGuns"]["shown"].get<bool>()) << "stowed once the police car is a wreck";

    EXPECT_EQ(r["police"]["state"], "idle");
    EXPECT_FLOAT_EQ(r["police"]["health"].get<float>(), r["police"]["maxHealth"].get<float>());
    EXPECT_FALSE(r["van"]["isDead"].get<bool>());
    EXPECT_GE(r["sound"]["played"]["shot"].get<int>(), 20) << "the police gun and both rear guns";
    EXPECT_EQ(r["sound"]["played"]["siren"].get<int>(), 1);
}
