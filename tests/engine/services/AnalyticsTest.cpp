#include <gtest/gtest.h>

#include "engine/services/Analytics.hpp"
#include "tests/game/state/StateWorld.hpp"

TEST(Analytics, TheJsonLinesSinkAppendsOneLinePerEvent) {
    state_test::TempDir dir;
    const auto file = dir.path() / "analytics.jsonl";
    state_test::writeBytes(file, "{\"event\":\"from_an_earlier_run\",\"time\":1}\n");
    eng::World w;
    auto& analytics = w.service<eng::Analytics>();
    analytics.gameplayStarted();   // no sink yet: dropped
    analytics.setSink(eng::Analytics::appendJsonLines(file, w.log()));
    analytics.gameplayStarted();
    w.frame(0.5f);
    analytics.levelStarted(3);
    analytics.levelCompleted();
    analytics.levelFailed();
    analytics.gameEnded();
    EXPECT_EQ(state_test::readBytes(file),
              "{\"event\":\"from_an_earlier_run\",\"time\":1}\n"
              "{\"event\":\"gameplay_started\",\"time\":0.0}\n"
              "{\"event\":\"level_started\",\"level\":3,\"time\":0.5}\n"
              "{\"event\":\"level_completed\",\"time\":0.5}\n"
              "{\"event\":\"level_failed\",\"time\":0.5}\n"
              "{\"event\":\"game_ended\",\"time\":0.5}\n");
}

TEST(Analytics, AFileThatCannotBeOpenedIsReportedOnce) {
    state_test::TempDir dir;
    eng::World w;
    auto& analytics = w.service<eng::Analytics>();
    analytics.setSink(eng::Analytics::appendJsonLines(dir.path() / "no" / "such" / "folder.jsonl", w.log()));
    analytics.levelFailed();
    analytics.levelFailed();
    EXPECT_EQ(w.log().lines().size(), 1u);
    EXPECT_TRUE(w.log().contains("cannot append"));
}
