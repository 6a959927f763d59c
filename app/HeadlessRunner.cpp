#include "app/HeadlessRunner.hpp"

#include <cmath>

#include "app/GameSession.hpp"

long runHeadless(GameSession& session, double seconds) {
    constexpr double kFrame = 1.0 / 60.0;
    // Frames are counted, not summed from time, so that 3 s are exactly 180 frames.
    const long frames = std::lround(seconds / kFrame);
    for (long i = 0; i < frames; ++i) session.frame(float(kFrame));
    return frames;
}
