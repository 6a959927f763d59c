#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/ShippedGame.hpp"

namespace {

glm::vec3 vec(const nlohmann::json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

// The game as shipped: a finger drags the stick up and holds it for two seconds. The first move starts
// the level, the boss walks up the z axis facing his motion, and the rig keeps him in view.
TEST(BossRun, DraggingTheStickUpWalksTheBossOutOfHisStartAndStartsTheLevel) {
    ShippedGame game;
    game.setScript(R"({"t": 0.5, "finger": 0, "phase": "down", "x": 360, "y": 1000}
{"t": 0.55, "finger": 0, "phase": "move", "x": 360, "y": 950}
{"t": 0.6, "finger": 0, "phase": "move", "x": 360, "y": 900}
{"t": 2.6, "finger": 0, "phase": "up", "x": 360, "y": 900}
)");
    ASSERT_TRUE(game.start()) << game.error();
    auto runUntil = [&](double t) { return game.runUntil(t); };

    const auto before = runUntil(0.4);
    ASSERT_TRUE(before.contains("boss") && before.contains("camera") && before.contains("level"));
    EXPECT_EQ(before["game"]["playingState"], "Idle");
    EXPECT_EQ(before["level"]["levelNo"], 1);
    EXPECT_EQ(before["level"]["hasLoadedLevel"], true);
    EXPECT_EQ(before["boss"]["inMansion"], true);
    EXPECT_EQ(before["camera"]["step"], 2);
    EXPECT_EQ(before["camera"]["target"], "Boss");
    const glm::vec3 start = vec(before["boss"]["position"]);

    const auto held = runUntil(2.55);
    EXPECT_EQ(held["game"]["playingState"], "Playing");
    EXPECT_EQ(held["boss"]["onFoot"], true);
    const glm::vec3 moved = vec(held["boss"]["position"]) - start;
    EXPECT_GT(glm::length(moved), 2);
    EXPECT_GT(glm::dot(glm::normalize(moved), vec(held["boss"]["facing"])), 0.99f) << "turned toward his motion";
    EXPECT_LT(glm::distance(vec(held["camera"]["position"]), vec(held["boss"]["position"])), 1.5f);

    std::ifstream log(game.dataDir() / "analytics.jsonl");
    int started = 0;
    for (std::string line; std::getline(log, line);) {
        const auto e = nlohmann::json::parse(line);
        if (e["event"] == "level_started") {
            ++started;
            EXPECT_EQ(e["level"], 1);
        }
    }
    EXPECT_EQ(started, 1);
}

} // namespace
