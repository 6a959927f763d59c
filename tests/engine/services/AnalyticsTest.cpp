/*
 * Checks how gameplay events become JSON lines appended to a file, and what the sink does when
 * that file cannot be opened, is no regular file or cannot grow. Each test gives a new world a
 * sink in a temporary folder, sends events, then checks file bytes, the world's log or both. The
 * log counts matter because a failing sink must report once, not once per event.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "engine/services/Analytics.hpp"
#include "tests/game/state/StateWorld.hpp"

TEST(Analytics, TheJsonLinesSinkAppendsOneLinePerEvent) {
    state_test::TempDir dir;
    const auto file = dir.path() / "analytics.jsonl";
    // Seeded so that a sink which truncated the file on opening would fail the byte comparison
    // below.
    state_test::writeBytes(file, "{\"event\":\"from_an_earlier_run\",\"time\":1}\n");
    eng::World w;
    auto& analytics = w.service<eng::Analytics>();
    analytics.gameplayStarted();   // no sink yet: dropped
    analytics.setSink(eng::Analytics::appendJsonLines(file, w.log()));
    analytics.gameplayStarted();
    // Moves world time from 0.0 to 0.5, the stamp the four later events must carry.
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
    // The parent folders do not exist, and the sink is expected to report that instead of making
    // them.
    analytics.setSink(eng::Analytics::appendJsonLines(dir.path() / "no" / "such" / "folder.jsonl", w.log()));
    analytics.levelFailed();
    analytics.levelFailed();
    EXPECT_EQ(w.log().lines().size(), 1u);
    EXPECT_TRUE(w.log().contains("cannot append"));
}

TEST(Analytics, TheLogStaysARegularFileInsideTheFolder) {
    state_test::TempDir dir;
    const auto file = dir.path() / "analytics.jsonl";
    const auto outside = dir.path() / "outside.txt";
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a link outside", [&] { std::filesystem::create_symlink(outside, file); }},
        {"a FIFO", [&] { ::mkfifo(file.c_str(), 0600); }},   // opened for writing, it would block or fill a pipe
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewritten each round so that the link has a real target, whose bytes would show a write
        // that went through it.
        state_test::writeBytes(outside, "outside");
        c.plant();
        // A new world starts with an empty log, so the single line counted below belongs to this
        // case alone.
        eng::World w;
        auto& analytics = w.service<eng::Analytics>();
        analytics.setSink(eng::Analytics::appendJsonLines(file, w.log()));
        analytics.levelFailed();
        analytics.levelFailed();
        EXPECT_EQ(state_test::readBytes(outside), "outside");
        EXPECT_EQ(w.log().lines().size(), 1u);
        // Removes the link itself, not its target, and frees the name for the next case.
        std::filesystem::remove(file);
    }
}

TEST(Analytics, EventsLostToAFullDiskAreLoggedOnceAndTheRecoveryOnce) {
    state_test::TempDir dir;
    const auto file = dir.path() / "analytics.jsonl";
    eng::World w;
    auto& analytics = w.service<eng::Analytics>();
    analytics.setSink(eng::Analytics::appendJsonLines(file, w.log()));
    analytics.levelStarted(1);
    {
        // The file already holds 47 bytes, past this limit of 40, so none of the five events can
        // add to it. The limit ends with the block, which lets the next event through.
        state_test::FullDisk full(40);
        for (int i = 0; i < 5; ++i) analytics.levelFailed();
    }
    EXPECT_EQ(w.log().lines().size(), 1u);
    EXPECT_TRUE(w.log().contains("events lost")) << w.log().lines().front();
    analytics.levelCompleted();
    EXPECT_EQ(w.log().lines().size(), 2u);
    EXPECT_TRUE(w.log().contains("works again"));
    EXPECT_EQ(state_test::readBytes(file),
              "{\"event\":\"level_started\",\"level\":1,\"time\":0.0}\n"
              "{\"event\":\"level_completed\",\"time\":0.0}\n");
}

// A limit that falls inside a line cuts its write short: the part written is taken back.
TEST(Analytics, ALineCutShortIsTakenBackWhole) {
    state_test::TempDir dir;
    const auto file = dir.path() / "analytics.jsonl";
    eng::World w;
    auto& analytics = w.service<eng::Analytics>();
    analytics.setSink(eng::Analytics::appendJsonLines(file, w.log()));
    analytics.levelStarted(1);   // 47 bytes
    {
        // With 47 bytes in the file, 13 bytes of the next line still fit. Left there, that
        // fragment would run into the following event and spoil its line too.
        state_test::FullDisk full(60);
        analytics.levelFailed();   // 37 more would pass 60
    }
    EXPECT_TRUE(w.log().contains("cut short"));
    analytics.levelCompleted();
    EXPECT_EQ(state_test::readBytes(file),
              "{\"event\":\"level_started\",\"level\":1,\"time\":0.0}\n"
              "{\"event\":\"level_completed\",\"time\":0.0}\n");
}
