/*
 * Turns an owner's repeated Shooting calls into paced shots that deal damage directly to the given
 * target, with no flight or hit test. A shot plays flash and sound, draws the tracer, names the
 * shooter and then applies the damage; the boss's shots also start a delayed vibration. Damage is
 * copied in at start, while late frames only put the tracer out.
 */
#include "game/combat/WeaponController.hpp"

#include "engine/audio/Sound.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Haptics.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_AI.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/presentation/FeedbacksController.hpp"
#include "game/state/SaveManager.hpp"
#include "game/state/VariablesExtensions.hpp"

namespace {

constexpr float kFullCountdown = 10;
constexpr float kVibrateDelay = 0.2f;
const glm::vec3 kChestHeight{0, 1.1f, 0};

} // namespace

void WeaponController::onStart() {
    if (!WeaponPController) return;
    if (WeaponPController->isPlayer) {
        SetWeaponPower();
    } else if (WeaponPController->AIcontroller && WeaponPController->AIcontroller->gangGroupManager) {
        // With no gang group to ask, the weapon keeps the damage from its own field.
        weaponDamage = WeaponPController->AIcontroller->gangGroupManager->weaponDamage;
    }
}

// Copies the value, so a later change in the save reaches the weapon only through another call.
void WeaponController::SetWeaponPower() {
    if (SaveManager::instance) weaponDamage = SaveManager::instance->activeSave.playerSaveData.PlayerWeaponDamage;
}

void WeaponController::Shooting(GM_Controller* gangMemeber) {
    // The countdown falls only while Shooting is called. At rate 75 and 60 frames a second it
    // loses 1.25 a call, so a full 10 lasts 8 calls.
    if (fireRateTimer > 0) fireRateTimer -= weaponFireRate * world().time().deltaTime;
    if (fireRateTimer > 0) return;
    if (!gangMemeber || gangMemeber->gameObject().isDestroyed()) {
        // A lost target also costs a full countdown, so the replacement isn't shot at immediately.
        fireRateTimer = kFullCountdown;
        if (WeaponPController) WeaponPController->GetTarget();
        return;
    }
    if (bulletMuzzle) bulletMuzzle->play();
    world().service<eng::Sound>().play("shot", transform().position());
    fireRateTimer = kFullCountdown;
    showTracer(*gangMemeber);
    const bool byBoss = WeaponPController && WeaponPController->isPlayer;
    gangMemeber->noteShooter(WeaponPController);
    gangMemeber->GetShot(weaponDamage, byBoss);
    if (gangMemeber->isPlayer) playPostProcessEffect();
    // One vibration at a time: at rate 75 shots come about 0.13 s apart, so a second shot falls
    // within the 0.2 s wait and adds none.
    if (byBoss && !isRunning(_vibrate)) _vibrate = startRoutine(vibrate());
}

eng::Routine WeaponController::vibrate() {
    co_await eng::seconds(kVibrateDelay);
    VariablesExtensions::HapticFeedback(world(), eng::HapticPreset::RigidImpact);
    _vibrate = {};
}

void WeaponController::showTracer(const GM_Controller& target) {
    if (!tracer) return;
    const glm::vec3 from = bulletMuzzle ? bulletMuzzle->transform().position() : transform().position();
    tracer->useWorldSpace = true;
    tracer->setPositions({from, target.transform().position() + kChestHeight});
    tracer->setEnabled(true);
    // A new shot restarts the time, so quick fire keeps the line lit.
    tracerLeft_ = tracerSeconds;
}

void WeaponController::onLateFrame() {
    if (tracerLeft_ <= 0) return;
    tracerLeft_ -= world().time().deltaTime;
    if (tracerLeft_ <= 0 && tracer) tracer->setEnabled(false);
}

void WeaponController::playPostProcessEffect() {
    if (FeedbacksController::instance) FeedbacksController::instance->PlayPostProcessEffect();
}

GETAWAY_COMPONENT(WeaponController,
    field("fireRateTimer", &WeaponController::fireRateTimer, range(0, 1e6)),
    field("bulletMuzzle", &WeaponController::bulletMuzzle),
    field("weaponDamage", &WeaponController::weaponDamage, range(0, 1e9)),
    field("weaponRange", &WeaponController::weaponRange, range(0.01, 10000)),
    field("weaponFireRate", &WeaponController::weaponFireRate, range(0.01, 1e6)),
    field("tracer", &WeaponController::tracer),
    field("tracerSeconds", &WeaponController::tracerSeconds, range(0, 3600)));
