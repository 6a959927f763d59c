#include <gtest/gtest.h>

#include "app/autopilot/StuckWatch.hpp"

namespace {

using Verdict = StuckWatch::Verdict;
constexpr float kFrame = 0.1f;

// Feeds `seconds` of frames toward `goal` at `left`; returns the verdicts other than GettingOn with
// the time each came at.
std::vector<std::pair<double, Verdict>> feed(StuckWatch& w, double& now, const std::string& goal, float left, float seconds) {
    std::vector<std::pair<double, Verdict>> out;
    for (int i = 0; i < int(seconds / kFrame + 0.5f); ++i) {
        now += kFrame;
        const Verdict v = w.update(goal, left, kFrame, now, {1, 0, 2}, {3, 0, 4});
        if (v != Verdict::GettingOn) out.push_back({now, v});
    }
    return out;
}

// Standing ten seconds short of the goal is a strike, and every ten seconds more another; getting
// half a unit nearer ends the episode with its whole length and where the boss and the van were.
TEST(StuckWatch, NoProgressForTheLimitStrikesAgainEveryLimitAndProgressEndsTheEpisode) {
    StuckWatch w;
    double now = 0;
    EXPECT_TRUE(feed(w, now, "walk to Van", 20, 9.85f).empty());
    EXPECT_NEAR(w.stuckFor(), 9.8f, 1e-3f);
    const auto strikes = feed(w, now, "walk to Van", 19.6f, 20.1f);   // nearer, but by less than the step
    ASSERT_EQ(strikes.size(), 2u);
    EXPECT_EQ(strikes[0].second, Verdict::Stuck);
    EXPECT_NEAR(strikes[0].first, 10.1, 1e-3);   // ten seconds after the first frame set the mark
    EXPECT_NEAR(strikes[1].first, 20.1, 1e-3);
    EXPECT_EQ(w.strikes(), 2);
    ASSERT_EQ(w.episodes().size(), 1u);
    EXPECT_FALSE(w.episodes()[0].over);

    const auto after = feed(w, now, "walk to Van", 19.4f, kFrame);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].second, Verdict::Unstuck);
    const StuckWatch::Episode& e = w.episodes()[0];
    EXPECT_TRUE(e.over);
    EXPECT_EQ(e.goal, "walk to Van");
    EXPECT_NEAR(e.seconds, 29.9f, 1e-3f);
    EXPECT_NEAR(e.at, 0.1, 1e-3) << "from the last progress on";
    EXPECT_EQ(e.boss, glm::vec3(1, 0, 2));
    EXPECT_EQ(e.van, glm::vec3(3, 0, 4));
    EXPECT_EQ(w.strikes(), 0);
    EXPECT_FLOAT_EQ(w.stuckFor(), 0);
}

// What starts the count afresh, and what does not.
TEST(StuckWatch, ANewGoalOrARestartStartsAfreshButDriftingFurtherOffDoesNot) {
    struct Case {
        const char* what;
        std::string secondGoal;
        float secondLeft;
        bool restart;
        float stuckFor;     // seconds without progress in the end
    };
    // 5 s toward the van (the first frame sets the mark), then 3 s of the second part.
    const Case cases[] = {
        {"a new goal", "drive home", 50, false, 2.9f},
        {"a restart", "walk to Van", 20, true, 2.9f},
        {"further off", "walk to Van", 30, false, 7.9f},
        {"no nearer", "walk to Van", 20, false, 7.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StuckWatch w;
        double now = 0;
        feed(w, now, "walk to Van", 20, 5);
        if (c.restart) w.restart();
        feed(w, now, c.secondGoal, c.secondLeft, 3);
        EXPECT_NEAR(w.stuckFor(), c.stuckFor, 1e-3f);
        EXPECT_TRUE(w.episodes().empty());
    }
}

} // namespace
