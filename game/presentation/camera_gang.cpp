/*
 * Places a camera on a sphere around a target and passes viewing commands on to a list of
 * animators. At start the camera jumps to its orbit point and the animators are collected; the
 * public operations then walk that list, skipping entries that are gone. Each late frame ends an
 * expired damage reaction, reads the keys into the angles and distance, and glides towards the
 * orbit point these give. The firing and damage flags are shared by the whole list.
 */
#include "game/presentation/camera_gang.hpp"

#include <cmath>

#include "engine/animation/Animator.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"

namespace {

constexpr int kAimLayer = 1, kDamageLayer = 2, kFireLayer = 3;
constexpr float kDamageSeconds = 0.7f;

// A step that would reach or pass `to` lands exactly on it, so the glide cannot overshoot; the
// same test keeps a zero length out of the division.
glm::vec3 moveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    if (length <= maxStep || length == 0) return to;
    return from + d / length * maxStep;
}

} // namespace

void camera_gang::InverseAnimBool(const std::string& s) {
    for (auto& a : animator)
        if (a) a->setBool(s, !a->getBool(s));
}

void camera_gang::SetAnimTrigger(const std::string& s) {
    for (auto& a : animator)
        if (a) a->setTrigger(s);
}

// Each animator's own flag is flipped, so two that differ stay opposite. Asking for the same gait
// twice leaves all three flags off.
void camera_gang::setGait(const char* flipped, const char* off1, const char* off2) {
    for (auto& a : animator) {
        if (!a) continue;
        a->setBool(flipped, !a->getBool(flipped));
        a->setBool(off1, false);
        a->setBool(off2, false);
    }
}

void camera_gang::SetAnimWalk() { setGait("walk", "run", "sprint"); }
void camera_gang::SetAnimRun() { setGait("run", "walk", "sprint"); }
void camera_gang::SetAnimSprint() { setGait("sprint", "walk", "run"); }

void camera_gang::SetVerticalAim(float x) {
    for (auto& a : animator)
        if (a) a->setFloat("aim_vertical", x);
}

void camera_gang::SetHorizontalAim(float x) {
    for (auto& a : animator)
        if (a) a->setFloat("aim_horizontal", x);
}

void camera_gang::SetAimWeight(float x) {
    for (auto& a : animator)
        if (a) a->setLayerWeight(kAimLayer, x);
}

// The weight comes from the one shared flag, not from each animator's own, so a call brings them
// all to the same state.
void camera_gang::SetFireBurst() {
    firing = !firing;
    for (auto& a : animator)
        if (a) a->setLayerWeight(kFireLayer, firing ? 1.0f : 0.0f);
}

void camera_gang::SetDeath() {
    for (auto& a : animator) {
        if (!a) continue;
        const int id = a->getInteger("death_id");
        // Cycles 0, 1, 2, 0; the id is advanced before the trigger, so a first call from 0 plays
        // with id 1.
        a->setInteger("death_id", id > 1 ? 0 : id + 1);
        a->setTrigger("death");
    }
}

void camera_gang::SetDamage() {
    damage = true;
    // A further hit during the reaction moves the end out to 0.7 s after that hit.
    damageTimer = float(world().time().time) + kDamageSeconds;
    // One hit direction for the whole cast, so that they flinch together.
    const float h = world().random().range(-1.0f, 1.0f);
    for (auto& a : animator)
        if (a) a->setFloat("hit_angle", h);
    for (auto& a : animator) {
        if (!a) continue;
        a->setLayerWeight(kDamageLayer, 1);
        a->setTrigger("damage");
    }
}

// With the defaults (distance 4.5, pitch 30, yaw 45) the offset is about (2.76, 2.25, 2.76).
glm::vec3 camera_gang::orbitPoint() const {
    const float p = glm::radians(Pitch), y = glm::radians(yaw);
    const glm::vec3 offset(Distance * std::cos(p) * std::cos(y), Distance * std::sin(p), Distance * std::cos(p) * std::sin(y));
    return (Target ? Target->position() : glm::vec3(0)) + offset;
}

void camera_gang::onStart() {
    transform().setPosition(orbitPoint());
    // Starts without `zOffset`; the first frames raise the look point by it at `TargetMoveSpeed`.
    if (Target) LookPoint = Target->position();
    animator.clear();
    for (eng::Animator* a : world().findObjectsOfType<eng::Animator>()) animator.emplace_back(a);
    world().log().write("animators = " + std::to_string(animator.size()));
}

void camera_gang::endDamage() {
    damage = false;
    for (auto& a : animator)
        if (a) a->setLayerWeight(kDamageLayer, 0);
}

// The bounds are tested before each step, so the last step of a held key may pass them a little.
void camera_gang::keys(float dt) {
    // Loaded values may lie outside these bounds: at a distance of 20, S does nothing while W
    // still zooms in. The yaw needs no bound, as sine and cosine repeat.
    const eng::Input& in = world().service<eng::Input>();
    if (in.getKey("A")) yaw -= RotateSpeed * dt;
    if (in.getKey("D")) yaw += RotateSpeed * dt;
    if (in.getKey("W") && Distance > 2) Distance -= ZoomStep * dt;
    if (in.getKey("S") && Distance < 14) Distance += ZoomStep * dt;
    if (in.getKey("Q") && Pitch > 10) Pitch -= RotateSpeed * dt;
    if (in.getKey("E") && Pitch < 75) Pitch += RotateSpeed * dt;
}

void camera_gang::onLateFrame() {
    // Stands before the target test, so the damage layer goes off even when there is no target.
    if (damage && world().time().time > double(damageTimer)) endDamage();
    const float dt = world().time().deltaTime;
    keys(dt);
    if (!Target) return;
    LookPoint = moveTowards(LookPoint, Target->position() + glm::vec3(0, zOffset, 0), TargetMoveSpeed * dt);
    TargetPos = orbitPoint();
    transform().setPosition(moveTowards(transform().position(), TargetPos, MoveSpeed * dt));
    // Turned after the move, so that the view direction fits this frame's position.
    transform().lookAt(LookPoint);
}

GETAWAY_COMPONENT(camera_gang,
    field("Target", &camera_gang::Target),
    field("zOffset", &camera_gang::zOffset),
    field("Distance", &camera_gang::Distance, range(0.01, 10000)),
    field("ZoomStep", &camera_gang::ZoomStep, range(0, 10000)),
    field("MoveSpeed", &camera_gang::MoveSpeed, range(0, 10000)),
    field("Pitch", &camera_gang::Pitch, range(-90, 90)),
    field("yaw", &camera_gang::yaw),
    field("TargetMoveSpeed", &camera_gang::TargetMoveSpeed, range(0, 10000)),
    field("RotateSpeed", &camera_gang::RotateSpeed, range(0, 100000)),
    op("InverseAnimBool", &camera_gang::InverseAnimBool),
    op("SetAnimTrigger", &camera_gang::SetAnimTrigger),
    op("SetAnimWalk", &camera_gang::SetAnimWalk),
    op("SetAnimRun", &camera_gang::SetAnimRun),
    op("SetAnimSprint", &camera_gang::SetAnimSprint),
    op("SetVerticalAim", &camera_gang::SetVerticalAim),
    op("SetHorizontalAim", &camera_gang::SetHorizontalAim),
    op("SetAimWeight", &camera_gang::SetAimWeight),
    op("SetFireBurst", &camera_gang::SetFireBurst),
    op("SetDeath", &camera_gang::SetDeath),
    op("SetDamage", &camera_gang::SetDamage));
