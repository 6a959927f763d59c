#pragma once
#include <cstdint>
#include <random>

namespace eng {

// The shared random generator, seeded once per world. Nothing else draws random numbers.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
    void seed(std::uint64_t s) { gen_.seed(s); }

    int range(int minInclusive, int maxExclusive);           // min when the range is empty
    float range(float minInclusive, float maxInclusive);     // both bounds can come out
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 gen_;
};

} // namespace eng
