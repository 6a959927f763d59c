#include "app/HeadlessRunner.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "app/GameSession.hpp"
#include "game/state/GameManager.hpp"

// The level spawner counts the towns from its level list in the first frame's start hooks; level
// data without one counts a single level.
int campaignTowns() { return GameManager::instance ? std::max(1, GameManager::instance->finalLevelNo) : 1; }

namespace {

// The autopilot plays the campaign: until it has tapped the winning panel of the last town, then a
// second more so that the next level loads and the game settles; or until it gives up or the limit.
HeadlessRun runCampaign(GameSession& session, double frame) {
    HeadlessRun run;
    const Autopilot& pilot = *session.autopilot();
    long after = -1;
    auto limit = [&] { return std::lround(kCampaignLimitPerTown * campaignTowns() / frame); };
    while (run.frames < limit() && after != 0 && !pilot.gaveUp()) {
        session.frame(float(frame));
        ++run.frames;
        if (after < 0 && pilot.levelsWon() >= campaignTowns()) after = std::lround(1.0 / frame);
        if (after > 0) --after;
    }
    if (after == 0) return run;
    char text[256];
    std::snprintf(text, sizeof text, "the autopilot %s after %.0f s of game time, with %d of %d levels won (%d lost)",
                  pilot.gaveUp() ? "gave up" : "did not finish the campaign", double(run.frames) * frame,
                  pilot.levelsWon(), campaignTowns(), pilot.levelsLost());
    run.failure = text;
    if (pilot.gaveUp()) run.failure += ", stuck at \"" + pilot.goal() + "\"";
    return run;
}

} // namespace

// Live: frames at the pace of the clock, so that the outside program plays as a player would, until
// it closes its side (or the time given is up).
static HeadlessRun runRemote(GameSession& session, double seconds, double frame) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    HeadlessRun run;
    while (!session.remote()->closed() && (seconds <= 0 || run.frames < std::lround(seconds / frame))) {
        session.frame(float(frame));
        ++run.frames;
        std::this_thread::sleep_until(start + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(frame * double(run.frames))));
    }
    return run;
}

HeadlessRun runHeadless(GameSession& session, double seconds) {
    constexpr double kFrame = 1.0 / 60.0;
    if (session.remote()) return runRemote(session, seconds, kFrame);
    if (seconds <= 0 && session.autopilot()) return runCampaign(session, kFrame);
    // Frames are counted, not summed from time, so that 3 s are exactly 180 frames.
    HeadlessRun run;
    const long frames = std::lround(seconds / kFrame);
    for (; run.frames < frames; ++run.frames) session.frame(float(kFrame));
    return run;
}
