#include <gtest/gtest.h>

#include "tests/app/ShippedGame.hpp"

namespace {

std::vector<std::string> events(const nlohmann::json& report) {
    std::vector<std::string> out;
    for (const auto& e : report["timeline"]) out.push_back(e["event"]);
    return out;
}

// From a fresh save the autopilot takes the boss out of the mansion to the van, the crew boards and
// the van is driven along the route line to the first site's parking spot. It reads the report, as a
// check from outside would: the timeline's steps in order, everyone aboard, the van near the spot.
TEST(AutopilotRun, FromAFreshSaveTheBossAndTheCrewRideToTheFirstSite) {
    ShippedGame game;
    game.options().autopilot = true;
    ASSERT_TRUE(game.start()) << game.error();
    nlohmann::json r;
    for (double t = 1; t <= 60; t += 1) {
        r = game.runUntil(t);
        if (game.session().autopilot()->arrived()) break;
    }
    ASSERT_TRUE(game.session().autopilot()->arrived()) << r.dump(2);

    const std::vector<std::string> want = {"left mansion", "boss boarded", "crew aboard"};
    const std::vector<std::string> got = events(r);
    std::size_t next = 0;
    for (const std::string& e : got)
        if (next < want.size() && e == want[next]) ++next;
    EXPECT_EQ(next, want.size()) << r["timeline"].dump();
    EXPECT_EQ(std::count(got.begin(), got.end(), "crew aboard"), 1);

    EXPECT_EQ(r["van"]["state"], "drving");
    EXPECT_FALSE(r["van"]["isDead"].get<bool>());
    const auto& p = r["van"]["position"];
    const auto& goal = r["van"]["arrowTarget"];
    const float dx = p[0].get<float>() - goal[0].get<float>(), dz = p[2].get<float>() - goal[2].get<float>();
    EXPECT_LT(std::sqrt(dx * dx + dz * dz), 3.0f) << "parked by the first site's spot";
    EXPECT_FALSE(r["boss"]["onFoot"].get<bool>());
    EXPECT_EQ(r["crew"]["aboard"], r["crew"]["active"]) << "nobody left behind";
    EXPECT_GE(r["crew"]["aboard"].get<int>(), 1);
    EXPECT_FALSE(r["routeLine"]["shown"].get<bool>()) << "the parking spot switches the route line off";
}

} // namespace
