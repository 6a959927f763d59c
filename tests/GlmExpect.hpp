#pragma once
// Component-wise comparison of vectors, for the tests of placements and motion.
#include <glm/glm.hpp>
#include <gtest/gtest.h>

inline void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
