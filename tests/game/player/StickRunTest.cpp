#include <gtest/gtest.h>

#include <fstream>

#include "app/GameSession.hpp"
#include "app/report/ReportSection.hpp"
#include "tests/game/state/StateWorld.hpp"

namespace {

// The game as shipped, driven by an input script: a finger goes down in the stick's area, slides 100
// pixels up and is lifted.
TEST(StickRun, AFingerDraggedUpMovesUpWhileDownAndStopsWhenLifted) {
    state_test::TempDir dir;
    const auto script = dir.path() / "drag.jsonl";
    std::ofstream(script) << R"({"t": 0.5, "finger": 0, "phase": "down", "x": 360, "y": 1000}
{"t": 0.6, "finger": 0, "phase": "move", "x": 360, "y": 950}
{"t": 0.7, "finger": 0, "phase": "move", "x": 360, "y": 900}
{"t": 2.0, "finger": 0, "phase": "up", "x": 360, "y": 900}
)";
    Options options;
    options.headless = true;
    options.inputScript = script.string();
    options.dataDir = (dir.path() / "data").string();
    std::string error;
    auto session = GameSession::create(options, error);
    ASSERT_TRUE(session) << error;
    auto runUntil = [&](double t) {
        while (session->world().time().unscaledTime < t - 1e-6) session->frame(1.0f / 60);
        return buildReport(*session)["input"];
    };

    const auto before = runUntil(0.4);
    EXPECT_EQ(before["move"], nlohmann::json::array({0.0, 0.0}));
    EXPECT_EQ(before["stick"]["ringShown"], false);

    const auto down = runUntil(1.0);
    EXPECT_EQ(down["fingers"], 1);
    EXPECT_EQ(down["isTouched"], true);
    EXPECT_EQ(down["stick"]["ringShown"], true);
    EXPECT_NEAR(down["move"][0].get<double>(), 0, 1e-4);
    EXPECT_NEAR(down["move"][1].get<double>(), 0.5, 1e-4) << "100 px of a range of 200, upward";

    const auto after = runUntil(2.5);
    EXPECT_EQ(after["fingers"], 0);
    EXPECT_EQ(after["isTouched"], false);
    EXPECT_EQ(after["stick"]["ringShown"], false);
    EXPECT_EQ(after["move"], nlohmann::json::array({0.0, 0.0}));
}

} // namespace
