/*
 * Checks that the log keeps written lines in order and that contains matches part of a line.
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
