/*
 * Steps a unit through its states: onFrame picks one handler by aIState, and the handler moves the
 * unit, sets its animation and may change the state for the next frame. Targets come back through
 * the controller, whose GetTarget also writes aIState, so a handler that gets no target must
 * return at once. Boarding is stepped from outside by GoToVan, while leaving the van runs as a
 * routine started by GetToPos. Both share aIState with onFrame, and the routine reads a change of
 * state as a sign that the unit has been called away.
 */
#include "game/combat/GM_AI.hpp"

#include <algorithm>

#include "engine/animation/Animator.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "game/combat/CrewManager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/combat/HealthBar.hpp"
#include "game/combat/WeaponController.hpp"
#include "game/player/VanController.hpp"

namespace {

constexpr int kAimLayer = 2;
constexpr int kFiringLayer = 3;
constexpr int kFightingMoveLayer = 4;
constexpr float kBoardingSpeed = 10;
constexpr float kVanExitSpeed = 5;
// At speed 5 for 1 second, the step out of the van covers about 5 units before goToPos decides
// what to do next.
constexpr float kVanExitSeconds = 1;
constexpr float kDropPointReach = 1;
// Long enough for the crew to walk from the home parking spot round by the door to the far places.
constexpr float kWalkOnSeconds = 15;

float distance(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b); }

// The origin stands in when there is no boss; FollowBoss and WaitCommands both check for him
// before they use the result.
glm::vec3 bossPosition() {
    return PlayerController::instance ? PlayerController::instance->transform().position() : glm::vec3(0);
}

} // namespace

// The state becomes idle here whatever value the field was loaded with. The agent's own speed is
// kept because boarding raises it and has to restore it.
void GM_AI::onStart() {
    controller.reset(getComponent<GM_Controller>());
    rb.reset(getComponent<eng::Rigidbody>());
    if (PlayerController::instance) aimSpeed = PlayerController::instance->aimSpeed;
    aIState = AIState::idle;
    if (navMeshAgent) defultSpeed = navMeshAgent->speed;
}

void GM_AI::setBool(const char* name, bool value) {
    if (animator) animator->setBool(name, value);
}

void GM_AI::setLayer(int layer, float weight) {
    if (animator) animator->setLayerWeight(layer, weight);
}

void GM_AI::setHolderFighting(bool on) {
    if (HodlerAnimator) HodlerAnimator->setBool("Fighting", on);
}

// The stop has to be lifted first, since stopAgent leaves it set and a new destination alone does
// not clear it here.
void GM_AI::moveTo(const glm::vec3& destination) {
    if (!navMeshAgent) return;
    navMeshAgent->setStopped(false);
    navMeshAgent->setDestination(destination);
}

void GM_AI::stopAgent() {
    if (navMeshAgent) navMeshAgent->setStopped(true);
}

void GM_AI::showBar(bool shown) {
    if (controller && controller->healthBar) controller->healthBar->gameObject().setActive(shown);
}

void GM_AI::setColliderEnabled(bool on) {
    if (auto* capsule = getComponent<eng::CapsuleCollider>()) capsule->setEnabled(on);
}

// Clears the combat pose only; the state and engagingTarget stay as they are.
void GM_AI::ResetAll() {
    setBool("aggressive", false);
    setLayer(kAimLayer, 0);
    setLayer(kFiringLayer, 0);
    if (MovingFighter) {
        setHolderFighting(false);
        setLayer(kFightingMoveLayer, 0);
    }
}

void GM_AI::AllEnemyIsDead() {
    aIState = AIState::idle;
    ResetAll();
    setLayer(kAimLayer, 0);
    setLayer(kFiringLayer, 0);
}

void GM_AI::onFrame() {
    switch (aIState) {
    case AIState::idle:
        if (characterHolder) characterHolder->setLocalPosition({0, 0, 0});
        setBool("run", false);
        ResetAll();
        break;
    // A unit walking to the van is in state none: GoToVan moves it, and this step must not steer
    // it anywhere else.
    case AIState::none:
    case AIState::dead: ResetAll(); break;
    case AIState::chasing: ChaseTarget(); break;
    case AIState::fighting: EngagingInCombat(); break;
    case AIState::followingBoss: FollowBoss(); break;
    case AIState::awaitingOrders: WaitCommands(); break;
    case AIState::patroling:
    case AIState::lookingForPoint:
    case AIState::goingToCar: break;
    }
}

void GM_AI::FollowBoss() {
    if (!PlayerController::instance) return;
    setBool("run", true);
    const glm::vec3 boss = bossPosition();
    transform().lookAt(boss);
    moveTo(boss);
    // Following ends below the distance and WaitCommands resumes it above. With the default of 3,
    // a member stops at 2.9 and sets off again at 3.1; at exactly 3 neither state changes, so he
    // does not flip between them.
    if (distance(transform().position(), boss) < distanceToFollowBoss) {
        setBool("run", false);
        aIState = AIState::awaitingOrders;
        stopAgent();
    }
}

void GM_AI::WaitCommands() {
    if (MovingFighter) {
        setHolderFighting(false);
        setLayer(kFightingMoveLayer, 0);
        if (characterHolder) characterHolder->setLocalPosition({0, 0, 0});
    }
    setBool("aggressive", false);
    if (PlayerController::instance && distance(transform().position(), bossPosition()) > distanceToFollowBoss)
        aIState = AIState::followingBoss;
}

// Returns null even when GetTarget has just found someone. GetTarget may have switched the unit to
// idle or fighting, so the new target is first used on the next step, under the new state.
GM_Controller* GM_AI::liveTarget() {
    GM_Controller* target = engagingTarget;
    if (target && !target->dead) return target;
    // Gone, destroyed after its death, or dead: look for someone else.
    if (controller) controller->GetTarget();
    return nullptr;
}

void GM_AI::ChaseTarget() {
    if (controller && controller->dead) {
        aIState = AIState::dead;
        // A dead unit runs the rest of this step once; it asks for no new target.
        if (!engagingTarget || engagingTarget->dead) return;
    }
    GM_Controller* target = liveTarget();
    if (!target) return;
    setBool("run", true);
    const glm::vec3 at = target->transform().position();
    transform().lookAt(at);
    moveTo(at);
    // The default of 7 works both ways: at 6.9 the chase turns into a fight, and in
    // EngagingInCombat a target at 7.1 turns it back into a chase.
    if (distance(transform().position(), at) < distanceToChase) {
        setBool("run", false);
        stopAgent();
        aIState = AIState::fighting;
    }
}

void GM_AI::EngagingInCombat() {
    if (controller && controller->dead) return;
    GM_Controller* target = liveTarget();
    if (!target) return;
    setBool("aggressive", true);
    // Flips on each step, so the firing layer's weight alternates between 1 and 0 while the fight
    // lasts.
    firing = !firing;
    setLayer(kFiringLayer, firing ? 1.0f : 0.0f);
    if (MovingFighter) {
        setHolderFighting(true);
        setLayer(kFightingMoveLayer, 0.5f);
    }
    if (controller && controller->weaponController) controller->weaponController->Shooting(target);

    const glm::vec3 at = target->transform().position();
    if (weaponAim) {
        // The aim covers a fraction t of what remains, towards a point 1 above the target's
        // position. With t at 0.25 and 4 units to go, it moves 1, then 0.75. The clamp to 1 keeps
        // a large aimSpeed from carrying it past the target.
        const float t = std::clamp(aimSpeed * world().time().fixedDeltaTime, 0.0f, 1.0f);
        const glm::vec3 aim = weaponAim->position();
        weaponAim->setPosition(aim + ((at + glm::vec3(0, 1, 0)) - aim) * t);
    }
    if (characterHolder) characterHolder->lookAt(at);
    if (distance(transform().position(), at) > distanceToChase) {
        aIState = AIState::chasing;
        if (HodlerAnimator) setHolderFighting(false);
    }
    // Picks again after each step, so a nearer enemy takes over on the next one. The state is left
    // alone; if nobody was found, liveTarget deals with the null next time.
    if (controller) controller->SearchCloseset();
}

// Takes one step per call and is called until it returns true. Distance is measured to the van's
// body, while the walk heads for the door. The state is set to none first so that onFrame stops
// following or fighting on the way.
bool GM_AI::GoToVan(VanController& van) {
    if (!van.animator) return false;
    setBool("run", true);
    const glm::vec3 body = van.animator->transform().position();
    transform().lookAt(body);
    aIState = AIState::none;
    if (distance(transform().position(), body) < van.distanceToRide) {
        stopAgent();
        setBool("run", false);
        // From here the unit rides along: its model is hidden, it hangs under the van and its body
        // is kinematic, so physics does not move it. GetOutOfVan undoes the hiding, the parenting,
        // the bar and the collider; the kinematic flag is cleared later, by ReachedPos or
        // walkOnTo.
        if (animator) animator->gameObject().setActive(false);
        gameObject().setParent(&van.gameObject(), true);
        if (rb) rb->isKinematic = true;
        if (navMeshAgent) navMeshAgent->speed = defultSpeed;
        showBar(false);
        setColliderEnabled(false);
        aIState = AIState::awaitingOrders;
        return true;
    }
    if (van.door) {
        const glm::vec3 d = van.door->position() - transform().position();
        // Dropping the height keeps the figure upright when the door is higher or lower than the
        // unit.
        if (characterHolder) characterHolder->setForward({d.x, 0, d.z});
        moveTo(van.door->position());
    }
    // Set on each step of the walk; the boarding branch puts defultSpeed back.
    if (navMeshAgent) navMeshAgent->speed = kBoardingSpeed;
    return false;
}

void GM_AI::GetToPos(eng::Transform& pos) {
    ResetAll();
    startRoutine(goToPos(eng::Ref<eng::Transform>(&pos)));
}

// First a short push straight ahead out of the van, then, for a member who stays at his place, the
// walk over the mesh. The place is held as a checked reference because it can be destroyed between
// two frames. A follower who falls short still goes through ReachedPos, so he takes up following
// or fighting from where he stands.
eng::Routine GM_AI::goToPos(eng::Ref<eng::Transform> pos) {
    if (!pos) co_return;
    transform().lookAt(pos->position());
    // Idle is also the mark walkOnTo checks: once it changes, someone else has taken the member
    // over.
    if (doNotFollow) aIState = AIState::idle;
    float elapsed = 0;
    const float limit = kVanExitSeconds;
    GetOutOfVan();
    bool reached = false;
    while (elapsed < limit) {
        if (!pos) co_return;
        // The idle step in onFrame clears "run" each frame, so it has to be set again on each
        // pass.
        setBool("run", true);
        const float dt = world().time().deltaTime;
        transform().translate({0, 0, kVanExitSpeed * dt});
        if (!engagingTarget && characterHolder) {
            const glm::vec3 d = pos->position() - transform().position();
            characterHolder->setForward({d.x, 0, d.z});
        }
        elapsed += dt;
        if (distance(transform().position(), pos->position()) < kDropPointReach) {
            reached = true;
            ReachedPos();
            // Any value above the limit of 1 ends the loop; the pass still waits for one more
            // frame first.
            elapsed = 100;
        }
        co_await eng::nextFrame();
    }
    if (!reached && doNotFollow && navMeshAgent) co_await walkOnTo(pos, reached);
    if (reached && doNotFollow && pos)
        world().service<eng::Timeline>().record("crew at place", {{"member", gameObject().name()}, {"place", pos->gameObject().name()}});
    if (!reached) {
        // Called away on the way (to the van): the van has him now.
        if (aIState != AIState::idle && doNotFollow) co_return;
        world().log().write("Did not reached");
        ReachedPos();
    }
}

// A place to stay at (the crew's places in the mansion) may lie beyond the step out of the van and
// behind a wall: the member walks on over the mesh, round by the door, and stands there. He gives up
// when he is called away (no longer idle) or after kWalkOnSeconds, stuck.
eng::Routine GM_AI::walkOnTo(eng::Ref<eng::Transform> pos, bool& reached) {
    // Boarding left the body kinematic, and ReachedPos, which normally clears that, comes only at
    // the end of this walk.
    if (rb) rb->isKinematic = false;
    moveTo(pos->position());
    for (float walked = 0; walked < kWalkOnSeconds; walked += world().time().deltaTime) {
        // Leaves without stopping the agent: when GoToVan took the member over, the agent is
        // already heading for the door.
        if (!pos || aIState != AIState::idle) co_return;
        if (distance(transform().position(), pos->position()) < kDropPointReach) {
            // The agent keeps its goal and slows down onto the place; stopped here he would slide past.
            reached = true;
            ReachedPos();
            co_return;
        }
        setBool("run", true);
        co_await eng::nextFrame();
    }
    stopAgent();
}

void GM_AI::GetOutOfVan() {
    setBool("run", false);
    showBar(true);
    setColliderEnabled(true);
    if (CrewManager::instance && CrewManager::instance->playerGang)
        gameObject().setParent(&CrewManager::instance->playerGang->gameObject(), true);
    if (animator) animator->gameObject().setActive(true);
    showBar(true);
}

// A member with doNotFollow keeps his state. A follower joins the fight if the boss is in one,
// with a target looked up beforehand so that his first fighting step can use it; otherwise he
// follows the boss.
void GM_AI::ReachedPos() {
    if (rb) rb->isKinematic = false;
    if (!doNotFollow) {
        if (PlayerController::instance && PlayerController::instance->isEngaging) {
            if (controller) controller->SearchCloseset();
            aIState = AIState::fighting;
        } else {
            aIState = AIState::followingBoss;
        }
    }
    setBool("run", false);
}

// The controller, the body and the target are not fields here: onStart finds the first two on the
// unit's own object, and target selection fills in the last.
GETAWAY_COMPONENT(GM_AI,
    field("navMeshAgent", &GM_AI::navMeshAgent),
    field("aIState", &GM_AI::aIState),
    field("animator", &GM_AI::animator),
    field("HodlerAnimator", &GM_AI::HodlerAnimator),
    field("weaponAim", &GM_AI::weaponAim),
    field("distanceToChase", &GM_AI::distanceToChase, range(0, 10000)),
    field("distanceToFollowBoss", &GM_AI::distanceToFollowBoss, range(0, 10000)),
    field("characterHolder", &GM_AI::characterHolder),
    field("gangGroupManager", &GM_AI::gangGroupManager),
    field("TeamPlayer", &GM_AI::TeamPlayer),
    field("doNotFollow", &GM_AI::doNotFollow),
    field("MovingFighter", &GM_AI::MovingFighter));
