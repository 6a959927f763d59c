#pragma once
#include <cstdint>

namespace eng {

// Game time. Scaled time stops when timeScale is 0; unscaled time always runs. All figures are
// read-only to the game except timeScale.
struct Time {
    static constexpr float kFixedStep = 0.02f;   // one physics step
    static constexpr int kMaxStepsPerFrame = 8;  // a long frame catches up at most this many steps

    float deltaTime = 0;          // scaled time of this frame (inside a physics step: the step)
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = kFixedStep;
    float timeScale = 1;
    double time = 0;              // scaled seconds since the world started
    double unscaledTime = 0;
    double fixedTime = 0;         // scaled seconds of physics steps taken
    double sceneTime = 0;         // scaled seconds since the active scene was loaded
    std::int64_t frameCount = 0;  // frames finished
    bool inPhysicsStep = false;
};

} // namespace eng
