/*
 * Keeps an object's local placement and derives its world matrix, position, rotation and scale
 * from the parent chain on demand. The local setters end in changed(), which marks the subtree
 * stale and tells watchers; recompute() later rebuilds the cached world values, parents first.
 * World-space setters convert their input to the parent's space and go through the local ones, so
 * staleness has a single path.
 */
#include "engine/scene/Transform.hpp"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/scene/GameObject.hpp"

namespace eng {

namespace {

float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 in float, which must become 0.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

} // namespace

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

glm::quat Transform::fromEuler(const glm::vec3& deg) {
    const glm::vec3 r = glm::radians(deg);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Applied right to left: z first, then x, then y, the order toEuler() undoes.
    return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::toEuler(const glm::quat& q) {
    // m = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[2][1] is -sin(x); rounding can push it just past 1, where asin would give NaN.
    const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: the y and z turns are the same axis; put it all in y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    // asin yields -90 to 90, so an x of -10 comes back as 350.
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

glm::quat Transform::lookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    // Too short to hold a direction: the identity rotation.
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    glm::vec3 f = forward / len;
    glm::vec3 u = up;
    // An up vector parallel to f leaves the roll undefined. Looking along (0, 1, 0) with that same
    // up switches to the z axis.
    if (std::abs(glm::dot(f, glm::normalize(u))) > 0.9999f) u = std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    return glm::normalize(glm::quatLookAtLH(f, u));
}

void Transform::changed() {
    // A stale transform has only stale descendants, because refreshing a child refreshes its
    // parent first. Nothing below needs marking again, and repeated sets between two reads tell
    // the watchers once.
    if (stale_) return;
    stale_ = true;
    ++changes_;
    owner_.tellWatchers();
    for (GameObject* child : owner_.children()) child->transform().changed();
}

void Transform::recompute() const {
    // The same products, in the same order, as walking up the chain on every call would give.
    if (const Transform* p = parent()) {
        // The parent's cached values are read directly below, so they must be current first.
        p->refresh();
        world_ = p->world_ * localMatrix();
        worldPosition_ = glm::vec3(p->world_ * glm::vec4(localPosition_, 1));
        worldRotation_ = glm::normalize(p->worldRotation_ * localRotation_);
        // Multiplied per axis; with a rotated child under an unevenly scaled parent, world_ also
        // holds shear that this vector cannot show.
        worldScale_ = p->worldScale_ * localScale_;
    } else {
        world_ = localMatrix();
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    stale_ = false;
}

void Transform::setLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    changed();
}

void Transform::setLocalRotation(const glm::quat& q) {
    // Normalized so that rounding does not build up over many small turns.
    localRotation_ = glm::normalize(q);
    changed();
}

void Transform::setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    changed();
}

glm::vec3 Transform::localEulerAngles() const { return toEuler(localRotation_); }
void Transform::setLocalEulerAngles(const glm::vec3& degrees) { setLocalRotation(fromEuler(degrees)); }

glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    // Scale acts first, then rotation, then translation: with scale 2, no rotation and position
    // (5, 0, 0), the local point (1, 0, 0) lands at (7, 0, 0).
    return glm::scale(m, localScale_);
}

void Transform::setPosition(const glm::vec3& world) {
    const Transform* p = parent();
    setLocalPosition(p ? p->inverseTransformPoint(world) : world);
}

void Transform::setRotation(const glm::quat& world) {
    const Transform* p = parent();
    // World rotation is parent * local, so the parent's inverse goes on the left.
    setLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

glm::vec3 Transform::eulerAngles() const { return toEuler(rotation()); }
void Transform::setEulerAngles(const glm::vec3& degrees) { setRotation(fromEuler(degrees)); }

void Transform::setForward(const glm::vec3& dir) {
    if (glm::length(dir) < 1e-6f) return;
    setRotation(lookRotation(dir));
}

void Transform::lookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
    const glm::vec3 d = worldPoint - position();
    if (glm::length(d) < 1e-6f) return;
    setRotation(lookRotation(d, worldUp));
}

void Transform::translate(const glm::vec3& delta, bool inWorldSpace) {
    // A local delta is turned by the world rotation but not scaled, so its length stays in world
    // units.
    setPosition(position() + (inWorldSpace ? delta : rotation() * delta));
}

void Transform::rotate(const glm::vec3& eulerDegrees, bool inWorldSpace) {
    const glm::quat q = fromEuler(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own.
    if (inWorldSpace) setRotation(q * rotation());
    else setLocalRotation(localRotation_ * q);
}

void Transform::rotate(const glm::vec3& axis, float degrees, bool inWorldSpace) {
    // Normalizing a near-zero axis would put NaN into the rotation.
    if (glm::length(axis) < 1e-9f) return;
    const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (inWorldSpace) setRotation(q * rotation());
    else setLocalRotation(localRotation_ * q);
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorld() * glm::vec4(local, 1));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocal() * glm::vec4(world, 1));
}

} // namespace eng
