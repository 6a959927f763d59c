/*
 * Aims and fires a gun at the police car. Each physics step measures the distance between van and
 * car, and within range it turns the gun, runs the countdown and, when that is spent, deals the
 * damage with its flash, sound and tracer line. The van and the car are reached through their
 * shared instances, and without either the step does nothing.
 */
#include "game/player/SingleBackWeaponController.hpp"

#include "engine/audio/Sound.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"
#include "game/combat/ShotTracer.hpp"
#include "game/player/BackWeaponController.hpp"
#include "game/player/PoliceController.hpp"
#include "game/player/VanController.hpp"

namespace {
constexpr float kFullCountdown = 10;
} // namespace

void SingleBackWeaponController::onStart() {
    if (PoliceController::instance) police = PoliceController::instance->followTransform;
    if (VanController::instance) WeaponDamage = VanController::instance->weaponDamage;
}

void SingleBackWeaponController::onPhysicsStep() {
    const PoliceController* car = PoliceController::instance;
    const VanController* van = VanController::instance;
    if (!car || !van) return;
    if (glm::distance(van->transform().position(), car->transform().position()) < kRange) Shooting();
}

void SingleBackWeaponController::Shooting() {
    PoliceController* car = PoliceController::instance;
    if (!car) return;
    // Checked before aiming, so a wreck is neither tracked nor shot.
    if (car->isDead) {
        policeIsGone();
        return;
    }
    // A gun that came out before the police car was there finds its aim point now.
    if (!police) police = car->followTransform;
    if (police) {
        const glm::vec3 to = police->position() - transform().position();
        // The height difference is dropped so that the gun turns level. With the aim point
        // straight above or below there is no direction left, and the gun keeps its heading.
        if (to.x != 0 || to.z != 0) transform().setForward({to.x, 0, to.z});
    }
    // From 10 at 75 a second a shot takes about 0.13 seconds: with steps of 0.02 it falls by 1.5
    // each and fires on the seventh, at -0.5. It runs only in range and holds its value outside.
    if (fireRateTimer > 0) fireRateTimer -= weaponFireRate * world().time().deltaTime;
    if (fireRateTimer <= 0) shoot();
}

void SingleBackWeaponController::shoot() {
    PoliceController::instance->PerformDamage(WeaponDamage);
    if (bulletMuzzle) bulletMuzzle->play();
    const glm::vec3 from = bulletMuzzle ? bulletMuzzle->transform().position() : transform().position();
    world().service<eng::Sound>().play("shot", from);
    if (tracer && police) tracer->show(from, police->position());
    fireRateTimer = kFullCountdown;
}

void SingleBackWeaponController::policeIsGone() {
    if (BackWeaponController::instance) BackWeaponController::instance->TurnOffWeapons();
}

GETAWAY_COMPONENT(SingleBackWeaponController,
    field("fireRateTimer", &SingleBackWeaponController::fireRateTimer, range(0, 1e6)),
    field("bulletMuzzle", &SingleBackWeaponController::bulletMuzzle),
    field("weaponFireRate", &SingleBackWeaponController::weaponFireRate, range(0.01, 1e6)),
    field("tracer", &SingleBackWeaponController::tracer));
