#include "app/HeadlessRunner.hpp"

#include <cmath>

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

long runHeadless(GameSession& session, double seconds) {
    constexpr double kFrame = 1.0 / 60.0;
    if (seconds <= 0 && session.autopilot()) return runUntilArrived(session, kFrame);
    // Frames are counted, not summed from time, so that 3 s are exactly 180 frames.
    const long frames = std::lround(seconds / kFrame);
    for (long i = 0; i < frames; ++i) session.frame(float(kFrame));
    return frames;
}
