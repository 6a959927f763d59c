/*
 * Steps a prop's position and Euler angles toward their targets each frame and puts them back to
 * their start values on arrival. The start hook records those start values, and move and turn then
 * work independently of each other, each computing the next value, testing it with within and
 * writing either it or the start.
 */
#include "game/presentation/PropMovementScript.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"

namespace {

glm::vec3 moveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta) {
    const glm::vec3 d = target - current;
    const float length = glm::length(d);
    // The zero test keeps the division below from being 0 / 0 when maxDelta is negative.
    if (length <= maxDelta || length == 0) return target;
    return current + d / length * maxDelta;
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

} // namespace

glm::vec3 PropMovementScript::rotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadians,
                                            float maxLength) {
    const float from = glm::length(current), to = glm::length(target);
    // A vector this short has no usable direction, so the step becomes a straight one of at most
    // maxLength.
    if (from < 1e-5f || to < 1e-5f) return moveTowards(current, target, maxLength);
    const glm::vec3 a = current / from, b = target / to;
    // Rounding can push the dot product of unit vectors slightly past 1, where acos would give
    // NaN.
    const float angle = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
    const float length = moveTowards(from, to, maxLength);
    // Returning target itself once both angle and length have arrived avoids the rounding of b *
    // length.
    if (angle <= maxRadians) return length == to ? target : b * length;
    glm::vec3 axis = glm::cross(a, b);
    if (glm::length(axis) < 1e-6f) {
        // Opposite directions: any axis at right angles to them will do.
        axis = glm::cross(a, std::abs(a.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
    }
    // Rodrigues' turn of a about the unit axis k; k is at right angles to a, so its k (k · a) term is 0.
    const glm::vec3 k = glm::normalize(axis);
    return (a * std::cos(maxRadians) + glm::cross(k, a) * std::sin(maxRadians)) * length;
}

void PropMovementScript::onStart() {
    startPosition = transform().position();
    startRotation = transform().localEulerAngles();
    // The negated comparison also catches NaN. A threshold above 0 is needed because within
    // compares strictly: at 0, even an exact arrival would not count and the prop would never
    // restart.
    if (!(TrahsHold >= kMinTrahsHold)) TrahsHold = kMinTrahsHold;
}

void PropMovementScript::onFrame() {
    const float dt = world().time().deltaTime;
    if (isMoving) move(dt);
    if (isRotating) turn(dt);
}

bool PropMovementScript::within(const glm::vec3& a, const glm::vec3& b) const {
    const glm::vec3 d = glm::abs(a - b);
    return d.x < TrahsHold && d.y < TrahsHold && d.z < TrahsHold;
}

void PropMovementScript::move(float dt) {
    const glm::vec3 next = moveTowards(transform().position(), targetPosition, speed * dt);
    // The arrival test is made on the next position, so the prop jumps back in the same frame
    // instead of being shown at the target.
    transform().setPosition(within(next, targetPosition) ? startPosition : next);
}

// The length moves by at most 1 a frame, not scaled by time: the designer tuned it that way.
void PropMovementScript::turn(float dt) {
    // From angles of (0, 0, 0) there is no direction to turn, so the triple grows straight toward
    // the target by up to 1 degree a frame, whatever speedRotation says.
    const glm::vec3 next = rotateTowards(transform().localEulerAngles(), targetRotation, speedRotation * dt, 1);
    transform().setLocalEulerAngles(within(next, targetRotation) ? startRotation : next);
}

GETAWAY_COMPONENT(PropMovementScript,
    field("TrahsHold", &PropMovementScript::TrahsHold, range(0, 10000)),
    field("isMoving", &PropMovementScript::isMoving),
    field("targetPosition", &PropMovementScript::targetPosition),
    field("speed", &PropMovementScript::speed, range(0, 10000)),
    field("isRotating", &PropMovementScript::isRotating),
    field("targetRotation", &PropMovementScript::targetRotation),
    field("speedRotation", &PropMovementScript::speedRotation, range(0, 100000)),
    field("startPosition", &PropMovementScript::startPosition),
    field("startRotation", &PropMovementScript::startRotation));
