#include "app/HeadlessRunner.hpp"

#include <chrono>
#include <cmath>
#include <thread>

#include "app/GameSession.hpp"

namespace {

// Without a time limit the autopilot plays until it has done all it knows, then a second more so
// that the game settles, or until kAutopilotLimit seconds.
constexpr double kAutopilotLimit = 600;

long runUntilArrived(GameSession& session, double frame) {
    long frames = 0;
    long after = -1;
    while (frames < std::lround(kAutopilotLimit / frame) && after != 0) {
        session.frame(float(frame));
        ++frames;
        if (after < 0 && session.autopilot()->finished()) after = std::lround(1.0 / frame);
        if (after > 0) --after;
    }
    return frames;
}

} // namespace

// Live: frames at the pace of the clock, so that the outside program plays as a player would, until
// it closes its side (or the time given is up).
static long runRemote(GameSession& session, double seconds, double frame) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    long frames = 0;
    while (!session.remote()->closed() && (seconds <= 0 || frames < std::lround(seconds / frame))) {
        session.frame(float(frame));
        ++frames;
        std::this_thread::sleep_until(start + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(frame * double(frames))));
    }
    return frames;
}

long runHeadless(GameSession& session, double seconds) {
    constexpr double kFrame = 1.0 / 60.0;
    if (session.remote()) return runRemote(session, seconds, kFrame);
    if (seconds <= 0 && session.autopilot()) return runUntilArrived(session, kFrame);
    // Frames are counted, not summed from time, so that 3 s are exactly 180 frames.
    const long frames = std::lround(seconds / kFrame);
    for (long i = 0; i < frames; ++i) session.frame(float(kFrame));
    return frames;
}
