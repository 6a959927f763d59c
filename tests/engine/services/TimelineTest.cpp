/*
 * Overfills the timeline by a fixed amount and checks its three views: a bounded list of recent
 * entries, counts per event name over the whole run, and a separate list of entries recorded with
 * Keep::Always.
 */
#include <gtest/gtest.h>

#include "engine/services/Timeline.hpp"

// Hours of play: the oldest entries go, the latest stay in order, the counts stay whole and the
// lasting entries are all there, however old.
TEST(Timeline, ALongRunKeepsTheLatestEntriesTheCountsAndTheLastingOnes) {
    eng::World w;
    auto& timeline = w.service<eng::Timeline>();
    constexpr std::size_t kMore = 1000;
    timeline.record("level started", {{"level", 1}}, eng::Timeline::Keep::Always);
    for (std::size_t i = 0; i < eng::Timeline::kRecentEntries + kMore; ++i) {
        timeline.record(i % 2 ? "unit died" : "placement entered", {{"n", i}});
        if (i == 10) timeline.record("level won", {{"level", 1}}, eng::Timeline::Keep::Always);
    }
    // The two lasting entries also pass through the recent list, hence the 2; 1002 entries are
    // therefore dropped.
    const std::size_t all = eng::Timeline::kRecentEntries + kMore + 2;
    ASSERT_EQ(timeline.entries().size(), eng::Timeline::kRecentEntries);
    EXPECT_EQ(timeline.dropped(), all - eng::Timeline::kRecentEntries);
    // Both lasting entries are among the 1002 dropped, which leaves 1000 numbered ones, n from 0
    // to 999, so the front holds 1000.
    EXPECT_EQ(timeline.entries().front().fields["n"], all - eng::Timeline::kRecentEntries - 2) << "the oldest went first";
    EXPECT_EQ(timeline.entries().back().fields["n"], eng::Timeline::kRecentEntries + kMore - 1);
    EXPECT_EQ(timeline.toJson().size(), eng::Timeline::kRecentEntries);

    // Odd values of i record this event, half of the loop's rounds, and dropped ones still count.
    EXPECT_EQ(timeline.count("unit died"), (eng::Timeline::kRecentEntries + kMore) / 2);
    EXPECT_EQ(timeline.count("level won"), 1u);
    EXPECT_EQ(timeline.count("nothing"), 0u);

    ASSERT_EQ(timeline.lasting().size(), 2u);
    EXPECT_EQ(timeline.lasting()[0].event, "level started");
    EXPECT_EQ(timeline.lasting()[1].event, "level won");
}
