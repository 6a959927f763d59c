/*
 * Keeps the lowest distance seen for the current goal and a clock that runs until that mark is
 * beaten by more than kStep. While strikes_ is above zero, the last entry of episodes_ is the open
 * one and its seconds follow the clock.
 */
#include "app/autopilot/StuckWatch.hpp"

StuckWatch::Verdict StuckWatch::update(const std::string& goal, float left, float dt, double now, const glm::vec3& boss,
                                       const glm::vec3& van) {
    if (goal != goal_ || left < best_ - kStep) {
        const bool wasStuck = strikes_ > 0;
        if (wasStuck) closeEpisode();
        goal_ = goal;
        best_ = left;
        since_ = 0;
        strikes_ = 0;
        return wasStuck ? Verdict::Unstuck : Verdict::GettingOn;
    }
    // Drifting further off (backing out, a path round something) keeps the best mark where it was.
    since_ += dt;
    if (strikes_ > 0) episodes_.back().seconds = since_;
    // The bar rises with the strikes: with kLimit at 10, Stuck comes at 10, 20 and 30 seconds, not
    // every frame after the first 10.
    if (since_ < kLimit * float(strikes_ + 1)) return Verdict::GettingOn;
    if (++strikes_ == 1) episodes_.push_back({goal_, boss, van, now - double(since_), since_, false});
    return Verdict::Stuck;
}

void StuckWatch::restart() {
    if (strikes_ > 0) closeEpisode();
    // With the goal emptied, the next named goal counts as new and sets best_ from its own
    // distance.
    goal_.clear();
    best_ = since_ = 0;
    strikes_ = 0;
}

void StuckWatch::closeEpisode() {
    episodes_.back().seconds = since_;
    episodes_.back().over = true;
}
