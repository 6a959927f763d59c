/*
 * Checks that the log keeps its lines in order, finds text inside them and drops the oldest beyond
 * its limit.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.hpp"

TEST(Log, KeepsLinesInOrderAndFindsText) {
    eng::Log log;
    log.write("Crew Has died");
    log.write("Stoped");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1], "Stoped");
    EXPECT_TRUE(log.contains("Has died"));
    EXPECT_FALSE(log.contains("revivedd"));
}

// Hours of lines: the oldest go, the latest stay in order.
TEST(Log, KeepsOnlyTheLatestLines) {
    eng::Log log;
    for (std::size_t i = 0; i < eng::Log::kKeptLines + 10; ++i) log.write("line " + std::to_string(i));
    ASSERT_EQ(log.lines().size(), eng::Log::kKeptLines);
    EXPECT_EQ(log.lines().front(), "line 10");
    EXPECT_EQ(log.lines().back(), "line " + std::to_string(eng::Log::kKeptLines + 9));
    EXPECT_FALSE(log.contains("line 0"));
}
