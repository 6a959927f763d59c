#include "engine/core/Random.hpp"

namespace eng {

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(gen_);
}

float Random::range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // 24 random bits over [0, 2^24] inclusive, so that both ends are reachable.
    std::uniform_int_distribution<std::uint32_t> d(0, 1u << 24);
    const float u = float(d(gen_)) / float(1u << 24);
    return minInclusive + (maxInclusive - minInclusive) * u;
}

} // namespace eng
