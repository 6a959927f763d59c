/*
 * Drives an object along a triangle wave and turns a target at a steady rate. The start hook
 * settles the target and the sign of the swing once, and the frame hook then applies both motions.
 * The swing is worked out afresh from scene time, so it gathers no error, while the spin adds a
 * step scaled by the frame's duration.
 */
#include "game/presentation/ObjectAnimation.hpp"

#include <cmath>

#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"

void ObjectAnimation::onStart() {
    if (!target) target = &transform();
    // Negating all three lengths mirrors the wave, so the object starts at +L instead of -L.
    if (isRandomMovement && world().random().range(0, 2) == 1) {
        movingLengthX = -movingLengthX;
        movingLengthY = -movingLengthY;
        movingLengthZ = -movingLengthZ;
    }
}

void ObjectAnimation::onFrame() {
    swing();
    spin();
}

void ObjectAnimation::swing() {
    if (!isMoving) return;
    // A triangle wave of period 2 in u: from -L at the level's start up to +L and back.
    const double u = world().time().sceneTime * double(movingSpeed);
    const double r = u - std::floor(u / 2) * 2;
    // With u = 2.5, r is 0.5, c is -0.5, p is 0.5 and the coordinate is 0, halfway. A NaN r fails
    // the comparison and gives the wave's start.
    const double c = r >= 0 ? std::min(r, 2.0) - 1 : -1;
    const float p = float(1 - std::abs(c));
    auto coordinate = [p](float length) { return 2 * length * p - length; };
    glm::vec3 local = transform().localPosition();
    // The coordinate replaces the old one, so the swing centres on local 0, not on where the
    // object was placed.
    if (isMovingX) local.x = coordinate(movingLengthX);
    if (isMovingY) local.y = coordinate(movingLengthY);
    if (isMovingZ) local.z = coordinate(movingLengthZ);
    transform().setLocalPosition(local);
}

void ObjectAnimation::spin() {
    if (!isRotating || !target) return;
    target->rotate(rotatingDirection, roatatingSpeed * world().time().deltaTime);
}

GETAWAY_COMPONENT(ObjectAnimation,
    field("isMoving", &ObjectAnimation::isMoving),
    field("isRotating", &ObjectAnimation::isRotating),
    field("target", &ObjectAnimation::target),
    field("isRandomMovement", &ObjectAnimation::isRandomMovement),
    field("movingSpeed", &ObjectAnimation::movingSpeed, range(0, 10000)),
    field("isMovingX", &ObjectAnimation::isMovingX),
    field("isMovingY", &ObjectAnimation::isMovingY),
    field("isMovingZ", &ObjectAnimation::isMovingZ),
    field("movingLengthX", &ObjectAnimation::movingLengthX, range(0, 10000)),
    field("movingLengthY", &ObjectAnimation::movingLengthY, range(0, 10000)),
    field("movingLengthZ", &ObjectAnimation::movingLengthZ, range(0, 10000)),
    field("roatatingSpeed", &ObjectAnimation::roatatingSpeed),
    field("rotatingDirection", &ObjectAnimation::rotatingDirection));
