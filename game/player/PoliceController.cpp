/*
 * Runs a police car that chases the van, shoots at it and can be wrecked. On each physics step the
 * flags chasing, backToBase and isDead decide whether it follows its target, and within shooting
 * range it also turns to the van and fires. SetTarget begins a chase, BackToBase sends the same
 * following code to the station, and Die leads to a timed return to the starting place. The health
 * and position taken in onStart are what the car is restored to, so they must be stored before it
 * is hit or moved.
 */
#include "game/player/PoliceController.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/audio/Sound.hpp"
#include "engine/audio/SoundLoop.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Haptics.hpp"
#include "engine/services/Timeline.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ProgressBar.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/combat/HealthBar.hpp"
#include "game/combat/ShotTracer.hpp"
#include "game/player/BackWeaponController.hpp"
#include "game/player/PlayerCanvas.hpp"
#include "game/player/PlayerController.hpp"
#include "game/player/VanController.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "game/state/VariablesExtensions.hpp"

PoliceController* PoliceController::instance = nullptr;

namespace {
constexpr float kFullCountdown = 10;
const glm::vec3 kVanChest{0, 1.3f, 0};
} // namespace

PoliceController::~PoliceController() {
    if (instance == this) instance = nullptr;
}

void PoliceController::onDestroy() {
    if (instance == this) instance = nullptr;
}

void PoliceController::onStart() {
    makeHealthBar();
    animator.reset(getComponent<eng::Animator>());
    startPos = transform().position();
    // Looked up this once, so the van must have registered itself by now; without it SetTarget
    // leaves the old target in place and no shot is fired.
    vanController.reset(VanController::instance);
    _health = health;
}

void PoliceController::onPhysicsStep() {
    if (chasing && !isDead) {
        // Following goes on while the van is in range, so the car shoots on the move. The weapon
        // is switched only when its state has to change, not on every step.
        FollowTarget();
        if (vanController && glm::distance(transform().position(), vanController->transform().position()) < kShootingRange) {
            if (!weaponIsOn) showWeapon(true);
            Shooting();
        } else if (weaponIsOn) {
            showWeapon(false);
        }
    } else if (backToBase) {
        FollowTarget();
    }
}

void PoliceController::FollowTarget() {
    if (!agent || !agent->enabled() || !_target) return;
    const glm::vec3 goal = _target->position();
    if (glm::distance(transform().position(), goal) < kStopDistance) {
        // Stops short of the target instead of driving into it. The agent is released again on the
        // first step that finds the target farther off, and the goal is passed anew each time
        // because the van moves.
        agent->setStopped(true);
        return;
    }
    agent->setStopped(false);
    agent->setDestination(goal);
}

bool PoliceController::onDuty() const {
    if (isDead) return false;
    if (chasing) return true;
    // The same distance test as in FollowTarget, so on the way home duty ends where the car comes
    // to rest. A chase counts as duty even while the car stands still.
    return backToBase && _target && glm::distance(transform().position(), _target->position()) >= kStopDistance;
}

void PoliceController::Shooting() {
    if (!vanController) return;
    // A wrecked van ends the chase here, before another shot can be fired at it.
    if (vanController->isDead) {
        playerIsGone();
        return;
    }
    const glm::vec3 to = vanController->transform().position() - transform().position();
    // The height is dropped to keep the car level, and a van exactly above or below gives no
    // direction to face.
    if (to.x != 0 || to.z != 0) transform().setForward({to.x, 0, to.z});
    // The countdown starts at 10 and loses weaponFireRate per second, so a rate of 20 gives a shot
    // every half second. It runs only while the van is in range.
    if (fireRateTimer > 0) fireRateTimer -= weaponFireRate * world().time().deltaTime;
    if (fireRateTimer <= 0) shootVan();
}

// Relies on Shooting having checked that the van exists. Without a muzzle effect the sound and the
// tracer start from the car's own position.
void PoliceController::shootVan() {
    vanController->PerformDamage(WeaponDamage);
    if (bulletMuzzle) bulletMuzzle->play();
    const glm::vec3 from = bulletMuzzle ? bulletMuzzle->transform().position() : transform().position();
    world().service<eng::Sound>().play("shot", from);
    if (tracer) tracer->show(from, vanController->transform().position() + kVanChest);
    fireRateTimer = kFullCountdown;
}

void PoliceController::SetTarget() {
    if (vanController) _target.reset(&vanController->transform());
    chasing = true;
    // A car that once drove home must not keep following whatever its target is once this chase is
    // over: it goes home again only when it is sent there.
    backToBase = false;
    milestone("chase started", {{"position", {transform().position().x, transform().position().y, transform().position().z}}});
}

void PoliceController::BackToBase() {
    // Read before the flag is cleared, so the record tells a chase called off from a car that was
    // merely sent home.
    const bool wasChasing = chasing;
    chasing = false;
    backToBase = true;
    showWeapon(false);
    _target = policeStation;
    hideChasingStars();
    turnOffRearGuns();
    startRoutine(resetHealth());
    milestone("police back to base", {{"wasChasing", wasChasing}});
}

void PoliceController::playerIsGone() {
    turnOffRearGuns();
    BackToBase();
}

void PoliceController::PerformDamage(float damage) {
    if (isDead) return;
    // Hits that land while a vibration is pending share it, so rapid fire does not stack up haptic
    // pulses.
    if (!isRunning(_vibrate)) _vibrate = startRoutine(vibrate());
    // The bar is changed by a share of the full health: with 200 at the start, a hit of 50 passes
    // -0.25.
    health -= damage;
    // The bar shows the health left, so the hit that wrecks the car empties it.
    changeBar(-damage / _health);
    if (health <= 0) Die();
}

eng::Routine PoliceController::vibrate() {
    co_await eng::seconds(kVibrateSeconds);
    VariablesExtensions::HapticFeedback(world(), eng::HapticPreset::RigidImpact);
    _vibrate = {};
}

void PoliceController::Die() {
    hideChasingStars();
    // From here until resetVan clears it, further damage is ignored, so a wreck cannot die twice.
    isDead = true;
    chasing = false;
    if (animator) animator->setEnabled(true);
    if (fire) fire->setActive(true);
    if (agent) agent->setStopped(true);
    milestone("police wrecked");
    startRoutine(resetVan());
}

eng::Routine PoliceController::resetVan() {
    // FollowTarget does nothing while the agent is disabled, so the wreck is not steered, and the
    // move back to the start happens before the agent is switched on again.
    if (agent) agent->setEnabled(false);
    co_await eng::seconds(kResetSeconds);
    transform().setPosition(startPos);
    isDead = false;
    if (animator) animator->setEnabled(false);
    if (fire) fire->setActive(false);
    if (agent) agent->setEnabled(true);
    health = _health;
    changeBar(_health);
    milestone("police respawned");
}

// Refills all the health in one go after the wait, however much was lost, and sets the bar
// directly to full.
eng::Routine PoliceController::resetHealth() {
    co_await eng::seconds(kResetSeconds);
    health = _health;
    if (healthBar && healthBar->healthProgressBar) healthBar->healthProgressBar->setFillNow(1);
}

void PoliceController::showWeapon(bool shown) {
    if (weapon) weapon->setActive(shown);
    // Kept up to date even when there is no weapon object, because onPhysicsStep compares against
    // it.
    weaponIsOn = shown;
}

void PoliceController::hideChasingStars() {
    if (PlayerCanvas::instance && PlayerCanvas::instance->ChasingStars) PlayerCanvas::instance->ChasingStars->setActive(false);
}

void PoliceController::turnOffRearGuns() {
    if (BackWeaponController::instance) BackWeaponController::instance->TurnOffWeapons();
}

void PoliceController::makeHealthBar() {
    // If one of these is absent the car simply has no bar; the methods that use it test for that.
    if (!healthBarPrefab || !MainCanvas::instance || !MainCanvas::instance->healthPanel) return;
    eng::GameObject* bar = world().instantiate(*healthBarPrefab.get(), MainCanvas::instance->healthPanel);
    healthBar.reset(bar->getComponent<HealthBar>());
    if (healthBar && healthBar->healthImage) healthBar->healthImage->color = eng::Color{1, 0, 0, 1};
    bar->setAsFirstSibling();
    bar->transform().setLocalScale({1, 1, 1});
    barRect_ = bar->getComponent<eng::RectTransform>();
}

void PoliceController::changeBar(float fraction) {
    if (healthBar) healthBar->ChangeHealth(fraction);
}

void PoliceController::WorldSpaceUi() {
    if (!healthBar) return;
    // The height grows with the car's size: at a scale of 1 the bar floats 3 units above its
    // position.
    const glm::vec3 over = transform().position() + glm::vec3(0, 1, 0) * (transform().localScale().x + 2);
    if (barRect_) {
        const glm::vec3 onScreen = eng::worldToUiPoint(world(), over);
        barRect_->setPosition(onScreen);
        // A point behind the camera projects to a mirrored place on the screen: draw nothing there.
        barRect_->setLocalScale(onScreen.z > 0 ? glm::vec3(1) : glm::vec3(0));
    }
    if (PlayerController::instance) {
        // Measured to the boss, not the van. While he rides he is parented to the van, so the bar
        // then appears by the van's distance.
        const float d = glm::distance(transform().position(), PlayerController::instance->transform().position());
        healthBar->gameObject().setActive(d <= kBarReach);
    }
}

// The siren sounds from the car itself, so it is louder the nearer the car is to the camera.
void PoliceController::updateSiren() {
    if (!siren) return;
    const bool wanted = onDuty();
    // Acts only when the wish changes, so a siren already playing is not started over on each
    // call.
    if (wanted == sirenWanted_) return;
    sirenWanted_ = wanted;
    if (wanted) siren->play();
    else siren->stop();
}

void PoliceController::milestone(const char* event, nlohmann::json fields) {
    world().service<eng::Timeline>().record(event, std::move(fields));
}

// The lower bound of 1 on health also protects PerformDamage, which divides by the starting value.
// A fire rate of 0 is ruled out because the countdown would then never run down.
GETAWAY_COMPONENT(PoliceController,
    field("agent", &PoliceController::agent),
    field("followTransform", &PoliceController::followTransform),
    field("fire", &PoliceController::fire),
    field("fireRateTimer", &PoliceController::fireRateTimer, range(0, 1e6)),
    field("bulletMuzzle", &PoliceController::bulletMuzzle),
    field("weaponFireRate", &PoliceController::weaponFireRate, range(0.01, 1e6)),
    field("WeaponDamage", &PoliceController::WeaponDamage, range(0, 1e9)),
    field("weapon", &PoliceController::weapon),
    field("policeStation", &PoliceController::policeStation),
    field("health", &PoliceController::health, range(1, 1e9)),
    field("healthBarPrefab", &PoliceController::healthBarPrefab),
    field("tracer", &PoliceController::tracer),
    field("siren", &PoliceController::siren),
    op("SetTarget", &PoliceController::SetTarget),
    op("BackToBase", &PoliceController::BackToBase));
