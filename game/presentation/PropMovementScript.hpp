#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"

// Moves a prop toward a target position and turns it toward target Euler angles; once it is within
// TrahsHold of the target on every axis it snaps back to where it started, over and over.
class PropMovementScript : public eng::Component {
public:
    static constexpr float kMinTrahsHold = 0.15f;

    float TrahsHold = 0;          // raised to kMinTrahsHold at start when smaller
    bool isMoving = false;
    glm::vec3 targetPosition{0};  // world position
    float speed = 0;              // units per second
    bool isRotating = false;
    glm::vec3 targetRotation{0};  // local Euler angles, degrees
    float speedRotation = 0;      // radians per second, the Euler triple turned as a direction
    glm::vec3 startPosition{0};
    glm::vec3 startRotation{0};

    // `current` turned toward `target` by at most maxRadians and its length moved toward the target's
    // by at most maxLength; exactly `target` when within reach.
    static glm::vec3 rotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadians, float maxLength);

protected:
    void onStart() override;
    void onFrame() override;

private:
    bool within(const glm::vec3& a, const glm::vec3& b) const;
    void move(float dt);
    void turn(float dt);
};
