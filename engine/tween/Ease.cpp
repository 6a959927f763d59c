/*
 * Turns a linear progress into an eased one with one stateless formula per curve.
 */
#include "engine/tween/Ease.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

float easeValue(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float pi = std::numbers::pi_v<float>;
    switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    // The halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    case Ease::InSine: return 1 - std::cos(t * pi / 2);
    case Ease::OutSine: return std::sin(t * pi / 2);
    case Ease::InOutSine: return 0.5f * (1 - std::cos(t * pi));
    case Ease::OutBack: {
        constexpr float s = 1.70158f;
        const float u = t - 1;
        // u runs from -1 to 0, which gives 0 at the start and 1 at the end. In between the result
        // passes 1 (about 1.088 at t = 0.5), so callers must accept values above the target.
        return 1 + u * u * ((s + 1) * u + s);
    }
    }
    return t;
}

} // namespace eng
