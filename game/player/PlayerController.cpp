/*
 * Turns the stick's vector into body velocity and animation flags on every physics step, then
 * looks for a rival: with one found the boss aims and shoots, with none he faces his motion and
 * calms down. GotoPos and GoToVan move him by position instead and make one step per call, so the
 * caller repeats them until they hand game input back. GoToVan ends by hiding him and parenting
 * him to the van, and GetOutOfVan brings him back into the street. The gate at the top of
 * JoystickControls, made of GameManager flags and onFoot, keeps the stick from steering him during
 * walks, rides and after the level's end.
 */
#include "game/player/PlayerController.hpp"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputActionSet.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Haptics.hpp"
#include "game/objectives/MansionManager.hpp"
#include "engine/services/Timeline.hpp"
#include "game/combat/AI_Manager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_AI.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/combat/HealthBar.hpp"
#include "game/combat/WeaponController.hpp"
#include "game/objectives/ObjectiveManager.hpp"
#include "game/objectives/ObjectivesPanelManager.hpp"
#include "game/player/NewTrafficCarManager.hpp"
#include "game/player/PlayerCanvas.hpp"
#include "game/player/PoliceController.hpp"
#include "game/player/VanController.hpp"
#include "game/presentation/CameraHolder.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/SaveManager.hpp"
#include "game/state/VariablesExtensions.hpp"

PlayerController* PlayerController::instance = nullptr;

namespace {

constexpr float kOutdoorSpeedFactor = 1.5f;
constexpr int kClearedOnLossLayer = 2;
constexpr int kShootingLayer = 3;
constexpr int kFightingMoveLayer = 4;
constexpr float kFarthestTargetSquared = 100;   // the boss never picks a rival 10 or more away
constexpr float kArrowHideDistance = 4.5f;
constexpr double kCalmDownSeconds = 3;
constexpr double kStopAfterWinSeconds = 0.5;
constexpr float kWaistHeight = 0.9f;       // where the walk's wall check looks from: the capsule's middle
constexpr float kCornerReached = 0.05f;    // a corner of the walk's path this near counts as passed

} // namespace

// The pointer is cleared only if it still names this object, so a boss created later, which has
// already put itself there in onCreate, is not wiped out by the older one going away.
PlayerController::~PlayerController() {
    if (instance == this) instance = nullptr;
}

void PlayerController::onDestroy() {
    if (instance == this) instance = nullptr;
}

void PlayerController::onStart() {
    controller.reset(getComponent<GM_Controller>());
    capsuleCollider.reset(getComponent<eng::CapsuleCollider>());
}

void PlayerController::setBool(const char* name, bool value) {
    if (animator) animator->setBool(name, value);
}

// Takes a share of the remaining weight on each call, so the layer fades quickly at first and then
// slowly. With a step of 0.02 s the share is 0.1, and a weight of 1 goes to 0.9, then 0.81. The
// clamp matters on a long step: at 0.3 s the share would be 1.5 and the weight would pass zero to
// -0.5.
void PlayerController::easeFightingMoveLayer() {
    if (!animator) return;
    const float w = animator->getLayerWeight(kFightingMoveLayer);
    const float t = std::clamp(5 * world().time().deltaTime, 0.0f, 1.0f);
    animator->setLayerWeight(kFightingMoveLayer, w + (0 - w) * t);
}

void PlayerController::JoystickControls() {
    // Comes before the checks below, so the arrow is still turned or hidden while input is off or
    // the boss is riding.
    HandleArrowDirection();

    GameManager* gm = GameManager::instance;
    // Leaving here touches neither velocity nor flags: the body keeps what it had. Whoever closes
    // this gate must therefore halt him too, as GotoPos and GoToVan do by zeroing the velocity.
    if (!gm || !gm->hasLoadedLevel || !gm->gameInputEnabled || !onFoot || gm->hasWon) return;
    // playerInput only has to be present; the value itself is read from the Input service by the
    // action's name.
    if (!Rb || !playerInput) return;

    const glm::vec2 move = world().service<eng::Input>().readAction("Move");
    const float x = move.x, y = move.y;
    // The sum of the components, not the length: a diagonal push runs sooner than a straight one.
    const float m = std::abs(x) + std::abs(y);
    // A push of (0.6, 0.6) sums to 1.2 and runs, while (0.9, 0) walks. A sum of exactly 1 already
    // runs.
    const float speed = m < 1 ? WalkingSpeed : RunningSpeed;

    if (!gm->hasStarted) gm->HasStarted(x != 0 || y != 0);

    const glm::vec3 planar{x * speed, 0, y * speed};
    // The vertical part is carried over so that falling goes on undisturbed; x and z are
    // overwritten on every step, so a sideways push from a collision does not build up.
    Rb->setVelocity({planar.x, Rb->velocity().y, planar.z});

    const float step = world().time().deltaTime;
    if (m != 0) {
        if (isEngaging) {
            if (animator) animator->setLayerWeight(kFightingMoveLayer, 1);
        } else {
            // Only one flag is raised here and the other is not lowered. SetOutMansion and
            // SetInMansion swap the two at the door, so a change of inMansion must go through them
            // or both could stay on.
            setBool(inMansion ? "walk" : "run", true);
        }
    } else {
        _time += step;
        // A finger held still at the centre keeps the walk going until 0.1 s of still steps have
        // gathered over the level; lifting it stops the walk at once.
        if (_time > 0.1f || !isTouched) {
            setBool("run", false);
            setBool("walk", false);
            easeFightingMoveLayer();
        }
    }

    // Chosen afresh on every step, with no preference for the previous rival, so the aim moves
    // over as soon as another one is nearer.
    _target = FindClosestTarget();
    if (_target) {
        // Returns before freeStep, which would turn the holder toward the motion. The velocity is
        // already set, so he can move one way while facing and shooting another.
        engagedStep();
        return;
    }
    freeStep(planar);
}

void PlayerController::freeStep(const glm::vec3& planarVelocity) {
    isEngaging = false;
    // The velocity is not normalised, so the holder turns faster the faster the boss goes.
    if (characterHolder && glm::dot(planarVelocity, planarVelocity) >= 1e-10f) {
        const glm::vec3 f = characterHolder->forward();
        // Blends the unit forward with the raw velocity. With a share of 0.2 and a forward of (0,
        // 0, 1), a velocity of (5, 0, 0) gives (1, 0, 0.8), a turn of about 51 degrees, but (1, 0,
        // 0) gives (0.2, 0, 0.8), about 14. When he stands still the check above skips this, and
        // he keeps his last heading.
        const float t = std::clamp(rotationSpeed * world().time().fixedDeltaTime, 0.0f, 1.0f);
        characterHolder->setForward(f + (planarVelocity - f) * t);
    }
    // This runs on every step without a target, so the handle test keeps one countdown going
    // instead of starting a new one each step.
    if (!isRunning(_setUnAggresive)) startCalmDown();
    if (animator) animator->setLayerWeight(kShootingLayer, 0);
    easeFightingMoveLayer();
}

// Zeroes the layers at once instead of easing them, and the vertical speed along with the rest. It
// does not close the input gate, so with the gate open the next step would set him moving again.
void PlayerController::StopPlayer() {
    if (Rb) Rb->setVelocity({0, 0, 0});
    setBool("run", false);
    setBool("walk", false);
    setBool("aggressive", false);
    if (animator) {
        animator->setLayerWeight(kShootingLayer, 0);
        animator->setLayerWeight(kFightingMoveLayer, 0);
    }
    world().log().write("Stoped");
}

// The speeds are changed in place, so this and SetInMansion must alternate. A speed of 4 becomes 6
// outside and 4 again at home; two exits in a row would make it 9.
void PlayerController::SetOutMansion() {
    WalkingSpeed *= kOutdoorSpeedFactor;
    RunningSpeed *= kOutdoorSpeedFactor;
    inMansion = false;
    setBool("run", true);
    setBool("walk", false);
    if (VanController::instance) VanController::instance->_vanState = VanController::VanState::OnRiding;
    setCameraStep(0);
}

void PlayerController::SetInMansion() {
    // GotoPos lowers this flag again when he reaches his goal.
    setMansionWalkIn(true);
    WalkingSpeed /= kOutdoorSpeedFactor;
    RunningSpeed /= kOutdoorSpeedFactor;
    cantFight = false;
    inMansion = true;
    setBool("run", false);
    setBool("walk", true);
    switchOnAwaitedSiteGang();
}

void PlayerController::setMansionWalkIn(bool on) {
    if (MansionManager::instance) MansionManager::instance->GettingPlayerInside = on;
}

// One step of the walk per call. Velocity is zeroed on each call because the position is set by
// hand, and leftover speed would add to it. Input stays off until the call that finds him within
// 0.5 of the target, which also moves the camera to its indoor step.
void PlayerController::GotoPos(eng::Transform& target) {
    if (GameManager::instance) GameManager::instance->gameInputEnabled = false;
    setBool("walk", true);
    if (Rb) Rb->setVelocity({0, 0, 0});

    eng::Transform& self = transform();
    self.lookAt(target.position());
    const glm::vec3 to = target.position() - self.position();
    // This distance includes height, while walkStepToward moves him only in x and z, so the target
    // has to lie close to his own height for the walk to end.
    if (glm::length(to) < 0.5f) {
        setBool("run", false);
        if (GameManager::instance) GameManager::instance->gameInputEnabled = true;
        setMansionWalkIn(false);
        setCameraStep(2);
        return;
    }
    walkStepToward(target.position(), WalkingSpeed * world().time().deltaTime);
    if (characterHolder) characterHolder->setForward({to.x, 0, to.z});
}

void PlayerController::GoToVan(VanController& van) {
    if (!van.animator) return;
    if (GameManager::instance) GameManager::instance->gameInputEnabled = false;
    setBool("run", true);
    if (Rb) Rb->setVelocity({0, 0, 0});

    eng::Transform& self = transform();
    // Distances are measured to the object holding the van's animator, not to the van's root,
    // which is why a van without an animator is left alone at the top.
    const glm::vec3 body = van.animator->transform().position();
    self.lookAt(body);
    const float distance = glm::length(body - self.position());

    // The method runs once per step of the walk, so the flag makes the door trigger fire a single
    // time.
    if (distance < van.distanceToOpenDoor && !van.doorHasOpend) {
        van.animator->setTrigger("isOpening");
        van.doorHasOpend = true;
    }
    if (!(distance < van.distanceToRide)) {
        walkStepToward(body, WalkingSpeed * world().time().deltaTime);
        if (characterHolder && van.door) {
            // He walks along the path to the van's body but is turned toward its door, with the
            // height dropped so that the model stays upright.
            const glm::vec3 d = van.door->position() - self.position();
            characterHolder->setForward({d.x, 0, d.z});
        }
        return;
    }

    setBool("run", false);
    showCharacter(false);
    // Must be taken before he is attached to the van: GetOutOfVan puts him back at this height
    // after the ride.
    groundHeight_ = self.position().y;
    gameObject().setParent(&van.gameObject(), true);
    if (capsuleCollider) capsuleCollider->setEnabled(false);
    // Input comes back on for the ride, but onFoot goes false right after, which keeps the stick
    // from moving the boss himself.
    if (GameManager::instance) GameManager::instance->gameInputEnabled = true;
    onFoot = false;
    setCameraStep(1);
    setCameraTarget(van.transform());
    van.TurnOnArrow();
    showOwnHealthBar(false);
    van.showHealthBar(true);
    // Kinematic, so that forces and gravity do not pull him away from the van he is now parented
    // to.
    if (Rb) Rb->isKinematic = true;
    van._vanState = VanController::VanState::waitingForCrew;
    showArrow = false;
    milestone("boss boarded");
    if (policeChaseIsOn()) sendPoliceAfterVan();
    else pointVanAtCurrentSite(van);
}

// The automatic walks place the boss by hand, past the physics that stops his stick-driven run at a
// wall: so they follow the walkers' path round the pillars and walls between him and the goal, and
// never let his centre cross a wall's face. A straight line from the doorway to the van once ran
// him into the front wall, where he stood for ever with the van waiting.
void PlayerController::walkStepToward(const glm::vec3& goal, float distance) {
    eng::Transform& self = transform();
    const glm::vec3 from = self.position();
    glm::vec3 aim = goal;
    if (const auto* nav = world().findService<eng::NavMesh>(); nav && nav->isBuilt()) {
        const eng::NavMeshPath path = nav->calculatePath(from, goal);
        // Takes the first corner more than 0.05 away on the ground plane. With corners at 0, 0.03
        // and 4 from him he heads for the third; aiming at one he already stands on would give no
        // direction and stall the walk. Without a built mesh, or when no corner qualifies, he
        // heads straight for the goal.
        for (const glm::vec3& corner : path.corners)
            if (glm::length(glm::vec2(corner.x - from.x, corner.z - from.z)) > kCornerReached) {
                aim = corner;
                break;
            }
    }
    glm::vec3 step{aim.x - from.x, 0, aim.z - from.z};
    const float length = glm::length(step);
    // Guards the division below, which has no direction to scale when he is already on the aim
    // point.
    if (length < 1e-5f) return;
    // Never oversteps the corner: with 0.1 left and a distance of 0.3 he moves 0.1, and the
    // remaining 0.2 is dropped, not spent on the next leg.
    step *= std::min(distance, length) / length;
    self.setPosition(from + stepClearOfWalls(step));
}

glm::vec3 PlayerController::stepClearOfWalls(glm::vec3 step) {
    auto* physics = world().findService<eng::PhysicsWorld>();
    if (!physics) return step;
    const float radius = capsuleCollider ? capsuleCollider->radius() : 0;
    const glm::vec3 origin = transform().position() + glm::vec3(0, kWaistHeight, 0);
    // Twice: once for the wall ahead, once for the one the slide along it may meet (a corner).
    for (int pass = 0; pass < 2; ++pass) {
        const float length = glm::length(step);
        if (length < 1e-6f) return glm::vec3(0);
        // The ray reaches one capsule radius beyond the step, so a wall is noticed while his side,
        // not his centre, is about to meet it. Without a collider the radius is 0 and only the
        // centre is kept out.
        const auto hit = physics->raycast(origin, step, length + radius, eng::PhysicsWorld::kAllLayers, false);
        if (!hit || hit->collider->attachedRigidbody()) return step;   // bodies push him about themselves
        // Only the horizontal part of the normal counts. A surface facing almost straight up or
        // down has none, gives no sideways direction to block, and lets the step through.
        glm::vec3 n{hit->normal.x, 0, hit->normal.z};
        if (glm::length(n) < 1e-4f) return step;
        n = glm::normalize(n);
        // Negative when the step heads into the wall. For a step of (0.1, 0, 0.1) against a normal
        // of (-1, 0, 0) it is -0.1, and removing that part leaves (0, 0, 0.1), a slide along the
        // face.
        const float into = glm::dot(step, n);
        if (into >= 0) return step;
        step -= n * into;   // slides along the wall
    }
    // Both passes met a wall, and the last slide has not been tested, so he stays put for this
    // step.
    return glm::vec3(0);
}

void PlayerController::pointVanAtCurrentSite(VanController& van) {
    // With no parking place to go to, the van's arrow keeps the target it had.
    if (eng::Transform* parking = van.currentSiteParking()) van.arrowTarget.reset(parking);
}

bool PlayerController::policeChaseIsOn() const {
    // The chase has no flag of its own here: the visible stars are the record, so hiding them, or
    // any parent of them, means no chase.
    return PlayerCanvas::instance && PlayerCanvas::instance->ChasingStars && PlayerCanvas::instance->ChasingStars->activeInHierarchy();
}

void PlayerController::SetArrowTarget() {
    if (VanController::instance) arrowTarget.reset(&VanController::instance->transform());
}

void PlayerController::GetOutOfVan() {
    onFoot = true;
    // Detached before his position is corrected, so the new height is not carried along by the van
    // afterwards.
    gameObject().setParent(nullptr, true);
    // He rode wherever he boarded, so the van's pitch and roll on the way lift or sink him with it;
    // he steps out on the ground he boarded from, not half under the street.
    const glm::vec3 p = transform().position();
    transform().setPosition({p.x, groundHeight_, p.z});
    if (capsuleCollider) capsuleCollider->setEnabled(true);
    showCharacter(true);
    setCameraStep(0);
    setCameraTarget(transform());
    if (VanController::instance) VanController::instance->_vanState = VanController::VanState::waiting;
    startRoutine(resetCameraHolder());
    showOwnHealthBar(true);
    if (VanController::instance) VanController::instance->showHealthBar(false);
    chooseArrowTarget();
    showArrow = true;
    if (arrow) arrow->setActive(true);
}

eng::Routine PlayerController::resetCameraHolder() {
    float elapsed = 0;
    const float duration = 1;
    while (elapsed < duration) {
        if (CameraHolder::instance) {
            eng::Transform& holder = CameraHolder::instance->transform();
            // The fraction applies to what is left of the turn, not to the starting angle, so it
            // closes faster than a straight blend. At 0.25 s a frame the fractions are 0, 0.25,
            // 0.5 and 0.75, leaving 100, 75, 37.5 and about 9 percent of the turn.
            holder.setRotation(glm::slerp(holder.rotation(), glm::quat(1, 0, 0, 0), elapsed / duration));
        }
        elapsed += world().time().deltaTime;
        co_await eng::nextFrame();
    }
    co_await eng::nextFrame();
}

// ---------------------------------------------------------------- combat, arrow and outcomes

GM_Controller* PlayerController::FindClosestTarget() {
    AI_Manager* ai = AI_Manager::instance;
    if (!ai || ai->AllGangGroups.empty() || cantFight) return nullptr;
    // Only the group at the front of the list is fought; members of later groups are ignored
    // however near they are.
    GG_Manager* group = ai->AllGangGroups.front();
    if (!group) return nullptr;
    // Without a weapon the range is 0, no distance is below half of that, and so no rival is ever
    // chosen.
    const float range = controller && controller->weaponController ? controller->weaponController->weaponRange : 0.0f;
    const glm::vec3 self = transform().position();
    GM_Controller* best = nullptr;
    float bestSquared = kFarthestTargetSquared;
    for (const eng::Ref<GM_Controller>& ref : group->groupMemebers) {
        GM_Controller* m = ref;
        if (!m || !m->AIcontroller) continue;
        const glm::vec3 to = m->transform().position() - self;
        const float s = glm::dot(to, to);
        // Both limits apply: a range of 12 reaches 6, while a range of 30 would reach 15 but is
        // cut at 10. The strict comparison keeps the earlier member when two are equally far.
        if (s < bestSquared && !m->AIcontroller->TeamPlayer && std::sqrt(s) < range * 0.5f) {
            best = m;
            bestSquared = s;
        }
    }
    if (best && !best->AIcontroller->engagingTarget) best->AIcontroller->engagingTarget = controller;
    return best;
}

void PlayerController::engagedStep() {
    GM_Controller* t = _target;
    // isEngaging is still false on the first step of a fight, so the crew is alerted once per
    // fight. It must be set after this test, and freeStep clears it when the target is gone.
    if (!isEngaging) alertCrew();
    if (weaponAim) weaponAim->setPosition(t->transform().position());
    if (controller && controller->weaponController) controller->weaponController->Shooting(t);
    if (characterHolder && weaponAim) characterHolder->lookAt(weaponAim->position());
    isEngaging = true;
    setBool("aggressive", true);
    // firing flips on every step, so the shooting layer's weight alternates between 1 and 0 for as
    // long as the fight lasts.
    if (animator) animator->setLayerWeight(kShootingLayer, firing ? 0.0f : 1.0f);
    firing = !firing;
}

void PlayerController::startCalmDown() { _setUnAggresive = startRoutine(setUnAggresive()); }

eng::Routine PlayerController::setUnAggresive() {
    co_await eng::seconds(kCalmDownSeconds);
    // Tested after the wait, so a fight that has begun in the meantime keeps the aggressive pose.
    if (!isEngaging) setBool("aggressive", false);
    _setUnAggresive = {};
}

void PlayerController::HandleArrowDirection() {
    if (!arrow) return;
    if (showArrow && arrowTarget && glm::length(arrowTarget->position() - transform().position()) > kArrowHideDistance) {
        arrow->setActive(true);
        if (SemiArrow) {
            // SemiArrow does the full look-at, and only its heading is copied to the arrow, which
            // stays tilted by -90 degrees. A heading of 30 gives (-90, 0, 30), so a target higher
            // or lower does not tip the arrow.
            SemiArrow->transform().lookAt(arrowTarget->position());
            arrow->transform().setLocalEulerAngles({-90, 0, SemiArrow->transform().localEulerAngles().y});
        }
    } else {
        arrow->setActive(false);
    }
}

void PlayerController::ShopRobbed(int value) {
    if (!GameManager::instance) return;
    GameManager::instance->currency += float(value);
    if (MainCanvas::instance) MainCanvas::instance->UpdateCurrencyText();
}

void PlayerController::recordOutcome(const char* event) {
    const int level = GameManager::instance ? GameManager::instance->levelNo : 0;
    // Kept for the whole run: the report's campaign is made of them.
    world().service<eng::Timeline>().record(event, {{"level", level}}, eng::Timeline::Keep::Always);
}

void PlayerController::playerWon() {
    // Recorded first, because the level number may be set back to 1 further down.
    recordOutcome("level won");
    if (SaveManager* save = SaveManager::instance) {
        save->activeSave.playerSaveData.objectiveCompleted = 0;
        save->activeSave.playerSaveData.objectiveNumber = 0;
        save->Save();
    }
    if (GameManager* gm = GameManager::instance) {
        gm->HasWon(true);
        gm->hasLoadedLevel = false;
    }
    if (AI_Manager::instance) AI_Manager::instance->TurnOffHealtBars();
    // After the last town play starts over at the first; the level reached counts on.
    if (GameManager* gm = GameManager::instance; gm && gm->finalLevelNo > 0 && gm->levelNo > gm->finalLevelNo) {
        // With a final level of 10, level 11 becomes 1 while 10 is left alone; a final level of 0
        // switches the wrap off. The earlier save came before this change, hence the second one.
        gm->levelNo = 1;
        if (SaveManager::instance) SaveManager::instance->Save();
    }
    startRoutine(setStop());
}

eng::Routine PlayerController::setStop() {
    co_await eng::seconds(kStopAfterWinSeconds);
    StopPlayer();
}

void PlayerController::PlayerLost() {
    recordOutcome("level lost");
    isDead = true;
    if (animator) {
        animator->setLayerWeight(kFightingMoveLayer, 0);
        animator->setLayerWeight(kShootingLayer, 0);
        animator->setLayerWeight(kClearedOnLossLayer, 0);
    }
    if (GameManager* gm = GameManager::instance) {
        // Closes the gate in JoystickControls, and the kinematic body below then stops moving by
        // itself, so StopPlayer is not needed here.
        gm->gameInputEnabled = false;
        gm->HasLost(true);
    }
    if (Rb) Rb->isKinematic = true;
    if (GameManager::instance) GameManager::instance->hasLoadedLevel = false;
    if (AI_Manager::instance) {
        AI_Manager::instance->ResetAll();
        AI_Manager::instance->TurnOffHealtBars();
    }
    VariablesExtensions::HapticFeedback(world(), eng::HapticPreset::Failure);
}

void PlayerController::alertCrew() {
    if (VanController::instance) VanController::instance->AlertCrew();
}

void PlayerController::milestone(const char* event) { world().service<eng::Timeline>().record(event); }

void PlayerController::showOwnHealthBar(bool shown) {
    if (controller && controller->healthBar) controller->healthBar->gameObject().setActive(shown);
}

// The police car turns up at the road point nearest the boss (when that is nearer than it is) and
// chases the van.
void PlayerController::sendPoliceAfterVan() {
    // The car is moved before SetTarget, which records its position as the place where the chase
    // started.
    if (NewTrafficCarManager::instance) NewTrafficCarManager::instance->SetPoliceToNearestPoint();
    if (PoliceController::instance) PoliceController::instance->SetTarget();
}

void PlayerController::chooseArrowTarget() {
    if (ObjectivesPanelManager::instance) ObjectivesPanelManager::instance->CheckArrow();
}

void PlayerController::switchOnAwaitedSiteGang() {
    AI_Manager* ai = AI_Manager::instance;
    if (!ai || !ai->awaitingNewObjective) return;
    if (!ai->AllObjectives.empty() && ai->AllObjectives.front() && ai->AllObjectives.front()->gG_Manager)
        ai->AllObjectives.front()->gG_Manager->TurnOn();
    // Cleared even when there was no gang to switch on, so one homecoming uses up the request.
    ai->awaitingNewObjective = false;
}

void PlayerController::setCameraStep(int step) {
    if (CameraHolder::instance) CameraHolder::instance->playingTransformState.stepCount = step;
}

void PlayerController::setCameraTarget(eng::Transform& t) {
    if (CameraHolder::instance) CameraHolder::instance->target.reset(&t);
}

void PlayerController::showCharacter(bool shown) {
    if (animator) animator->gameObject().setActive(shown);
}

// The lower bound of 0.01 on both speeds and on rotationSpeed rules out 0, which is the members'
// default, so usable values have to be supplied.
GETAWAY_COMPONENT(PlayerController,
    field("controlType", &PlayerController::controlType),
    field("isTouched", &PlayerController::isTouched),
    field("WalkingSpeed", &PlayerController::WalkingSpeed, range(0.01, 1000)),
    field("RunningSpeed", &PlayerController::RunningSpeed, range(0.01, 1000)),
    field("characterHolder", &PlayerController::characterHolder),
    field("Rb", &PlayerController::Rb),
    field("playerInput", &PlayerController::playerInput),
    field("rotationSpeed", &PlayerController::rotationSpeed, range(0.01, 100000)),
    field("animator", &PlayerController::animator),
    field("weaponAim", &PlayerController::weaponAim),
    field("aimSpeed", &PlayerController::aimSpeed, range(0.01, 100000)),
    field("onFoot", &PlayerController::onFoot),
    field("showArrow", &PlayerController::showArrow),
    field("arrow", &PlayerController::arrow),
    field("SemiArrow", &PlayerController::SemiArrow),
    field("cantFight", &PlayerController::cantFight),
    field("inMansion", &PlayerController::inMansion),
    op("StopPlayer", &PlayerController::StopPlayer),
    op("SetOutMansion", &PlayerController::SetOutMansion),
    op("SetInMansion", &PlayerController::SetInMansion),
    op("GetOutOfVan", &PlayerController::GetOutOfVan),
    op("SetArrowTarget", &PlayerController::SetArrowTarget),
    op("playerWon", &PlayerController::playerWon),
    op("PlayerLost", &PlayerController::PlayerLost));
