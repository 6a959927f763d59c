/*
 * Each physics step acts on the van's current state: it has the boss or the crew board, or turns
 * the stick into a rotation and a force on the body, and then looks for a state change. Between
 * steps, calls from outside drop the crew at a site, send the van home, put van and crew back at
 * the mansion, or deal damage until the game is lost. These calls use the player, health and bar
 * that start fills in, and the home position taken earlier, at creation. Managers are reached
 * through shared instances, and a missing one skips its part of the work.
 */
#include "game/player/VanController.hpp"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.hpp"
#include "engine/audio/SoundLoop.hpp"
#include "engine/input/Input.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/combat/AI_Manager.hpp"
#include "game/combat/CrewManager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_AI.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/combat/HealthBar.hpp"
#include "game/objectives/MansionManager.hpp"
#include "game/objectives/ObjectiveManager.hpp"
#include "game/objectives/Placement.hpp"
#include "game/player/NavmeshPathDraw.hpp"
#include "game/player/PlayerCanvas.hpp"
#include "game/player/PlayerController.hpp"
#include "game/presentation/CameraHolder.hpp"
#include "game/presentation/FeedbacksController.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/SaveManager.hpp"

VanController* VanController::instance = nullptr;

namespace {
// Null without a crew manager or a group; the callers then do nothing, as if there were no crew.
GG_Manager* crewGroup() { return CrewManager::instance ? CrewManager::instance->playerGang.get() : nullptr; }
} // namespace

VanController::~VanController() {
    if (instance == this) instance = nullptr;
}

// Cleared only while it still points here, so a van created later that has taken the place keeps
// it.
void VanController::onDestroy() {
    if (instance == this) instance = nullptr;
}

void VanController::onCreate() {
    instance = this;
    // Home is wherever the van stands at creation, so this has to be read before anything moves
    // it. ResetCar returns to it.
    mansionPos = transform().position();
}

void VanController::onStart() {
    playerController.reset(PlayerController::instance);
    if (CameraHolder::instance) cameraHolder.reset(&CameraHolder::instance->transform());
    pointAtCurrentSite();
    makeHealthBar();
    collectCrew();
    setHealth();
    // Scaled in place, so the default 2 becomes 3 from here on; code that reads the distance
    // before start sees the unscaled value.
    distanceToRide *= 1.5f;
}

// With no current site the old target stays, rather than being cleared.
void VanController::pointAtCurrentSite() {
    if (eng::Transform* parking = currentSiteParking()) arrowTarget.reset(parking);
}

void VanController::onPhysicsStep() {
    switch (_vanState) {
    case VanState::OnRiding:
        if (PlayerController::instance) PlayerController::instance->GoToVan(*this);
        break;
    // Raised again every step, so clearing the flag has no lasting effect until the state changes
    // too.
    case VanState::OnRidingAwait: awaiting = true; break;
    case VanState::drving:
        CarControls();
        HandleArrowDirection();
        break;
    case VanState::waitingForCrew: crewToCar(); break;
    case VanState::waiting:
    case VanState::dropingForCrew: break;
    }
    // Comes after the switch so that a change made by the step itself is noticed in the same step.
    noteStateChange();
}

// The states are written by several parts of the game; the milestones of a boarding are told here,
// where every change is seen.
void VanController::noteStateChange() {
    if (_vanState == _reportedState) return;
    if (_reportedState == VanState::waitingForCrew && _vanState == VanState::drving) milestone("crew aboard");
    _reportedState = _vanState;
}

void VanController::onFrame() {
    if (world().service<eng::Input>().getKeyDown("Z") && SaveManager::instance) SaveManager::instance->Save();
}

float VanController::steeringAngle(float x, float y, float steeringSpeed) {
    if (!(std::abs(y) > kSteeringDeadZone)) return 0;
    return y > 0 ? x * steeringSpeed : -(x * steeringSpeed);
}

void VanController::CarControls() {
    if (!playerController || playerController->onFoot) return;
    if (!GameManager::instance || !GameManager::instance->gameInputEnabled) return;

    const glm::vec2 move = world().service<eng::Input>().readAction("Move");
    const float step = world().time().deltaTime;
    // The camera closes a share of the remaining gap each step, 0.2 of it at a step of 0.02. The
    // clamp stops a step longer than 0.1 seconds from swinging it past the van's heading.
    if (cameraHolder)
        cameraHolder->setRotation(glm::slerp(cameraHolder->rotation(), transform().rotation(), std::clamp(10 * step, 0.0f, 1.0f)));

    if (const float angle = steeringAngle(move.x, move.y, steeringSpeed); angle != 0)
        transform().setRotation(transform().rotation() * glm::angleAxis(glm::radians(angle), glm::vec3(0, 1, 0)));
    // The step length scales the force itself: full throttle at 0.02 seconds gives 600000. A
    // change of the physics step therefore changes how hard the van pulls.
    if (auto* body = getComponent<eng::Rigidbody>()) body->addRelativeForce({0, 0, move.y * kDriveForce * step});
}

// The bar takes a signed share of the maximum: 25 damage on a maximum of 100 moves it by -0.25.
// isDead is set before the loss is told, so later hits return at the top and the game is lost only
// once.
void VanController::PerformDamage(float damage) {
    if (isDead) return;
    if (FeedbacksController::instance) FeedbacksController::instance->PlayPostProcessEffect();
    world().service<eng::Sound>().play("hit", transform().position());
    health -= damage;
    // The bar shows the health left, so the hit that wrecks the van empties it.
    changeBar(-damage / _health);
    if (health > 0) return;
    isDead = true;
    deadVan();
    milestone("van wrecked");
    loseGame();
}

void VanController::deadVan() {
    if (PlayerCanvas::instance && PlayerCanvas::instance->ChasingStars) PlayerCanvas::instance->ChasingStars->setActive(false);
    if (DeathAnimator) DeathAnimator->setEnabled(true);
    if (fire) fire->setActive(true);
    if (navMesh) navMesh->setStopped(true);
    if (auto* engine = gameObject().getComponentInChildren<eng::SoundLoop>()) engine->stop();   // a wreck is silent
}

// Current and maximum health start equal, both from the save; the maximum is what the bar's shares
// and the refill in DropAllCrew are measured by.
void VanController::setHealth() {
    if (!SaveManager::instance) return;
    health = _health = SaveManager::instance->activeSave.playerSaveData.VanHealth;
}

// Given places make the crew stay there (doNotFollow); null uses the van's own pos list and leaves
// them free to follow. Either way the van's health is refilled.
void VanController::DropAllCrew(const std::vector<eng::Ref<eng::Transform>>* newpos) {
    placeCrewAt(newpos ? *newpos : pos, newpos != nullptr);
    if (animator) animator->setTrigger("isClosing");
    health = _health;
    changeBar(_health);
    milestone("crew out");
}

// Only the van's position is restored here; its rotation, state and health are left as they are.
void VanController::ResetCar() {
    // The agent is taken off the mesh for the jump and put back as it was.
    const bool agentOn = navMesh && navMesh->enabled();
    if (navMesh) navMesh->setEnabled(false);
    transform().setPosition(mansionPos);
    if (navMesh) navMesh->setEnabled(agentOn);
    putCrewHome(mansionGangPos());
}

void VanController::TurnOnArrow() {
    showArrow = true;
    if (navmeshPathDraw) navmeshPathDraw->Draw();
}

void VanController::TurnOffArrow() {
    showArrow = false;
    if (navmeshPathDraw) navmeshPathDraw->Stop();
}

// The destination is handed over again on every driving step, so a new arrowTarget reaches the
// route line without another TurnOnArrow.
void VanController::HandleArrowDirection() {
    if (showArrow && navmeshPathDraw) navmeshPathDraw->destination = arrowTarget;
}

void VanController::BackToMansion() {
    startRoutine(backToMansion());
    if (PlayerController::instance) PlayerController::instance->arrowTarget.reset(&transform());
}

// For the first second the van keeps its old state and target, and only then starts to await the
// boss. The boss's own arrow is turned to the van without that delay, in BackToMansion.
eng::Routine VanController::backToMansion() {
    co_await eng::seconds(1);
    pointAtMansion();
    _vanState = VanState::OnRidingAwait;
    showMansionParking();
}

void VanController::pointAtMansion() {
    MansionManager* home = MansionManager::instance;
    if (home && home->mansionPlacement) arrowTarget.reset(&home->mansionPlacement->transform());
}

void VanController::showMansionParking() {
    if (MansionManager::instance) MansionManager::instance->BakcToMansion();
}

std::vector<eng::Ref<eng::Transform>> VanController::mansionGangPos() const {
    return MansionManager::instance ? MansionManager::instance->GangPos : std::vector<eng::Ref<eng::Transform>>{};
}

void VanController::AwaitingPlayer() { awaiting = true; }

void VanController::showHealthBar(bool shown) {
    if (healthBar) healthBar->gameObject().setActive(shown);
}

// Without a prefab or panel no bar is made and healthBar stays null, which is why each use of it
// checks first. A new bar starts hidden until showHealthBar.
void VanController::makeHealthBar() {
    if (!healthBarPrefab || !MainCanvas::instance || !MainCanvas::instance->healthPanel) return;
    eng::GameObject* panel = MainCanvas::instance->healthPanel;
    eng::GameObject* bar = world().instantiate(*healthBarPrefab.get(), panel);
    healthBar.reset(bar->getComponent<HealthBar>());
    // The player's side: green, as the boss's and the crew's bars.
    if (healthBar && healthBar->healthImage) healthBar->healthImage->color = eng::Color{0, 1, 0, 1};
    bar->setAsFirstSibling();   // drawn beneath the units' bars
    bar->transform().setLocalScale({1, 1, 1});
    bar->setActive(false);
}

void VanController::changeBar(float fraction) {
    if (healthBar) healthBar->ChangeHealth(fraction);
}

void VanController::WorldSpaceUi() {
    if (!healthBar) return;
    // The height grows with the van's scale: at scale 1 the bar hangs 3 above its position. World
    // up is used, so a tilted van does not swing the bar sideways.
    const glm::vec3 over = transform().position() + glm::vec3(0, 1, 0) * (transform().localScale().x + 2);
    if (auto* rect = healthBar->getComponent<eng::RectTransform>()) rect->setPosition(eng::worldToUiPoint(world(), over));
}

void VanController::loseGame() {
    if (playerController) playerController->PlayerLost();
}

void VanController::milestone(const char* event) { world().service<eng::Timeline>().record(event); }

// Looks only at the front of the objective list, so the result changes as that list does. Null
// when the list is empty, its first entry is gone or the site has no parking.
eng::Transform* VanController::currentSiteParking() const {
    const AI_Manager* ai = AI_Manager::instance;
    if (!ai || ai->AllObjectives.empty() || !ai->AllObjectives.front()) return nullptr;
    const ObjectiveManager& site = *ai->AllObjectives.front();
    return site.CarPlacement ? &site.CarPlacement->transform() : nullptr;
}

void VanController::collectCrew() {
    if (GG_Manager* crew = crewGroup()) crew->GetAllGangMembers();
}

void VanController::crewToCar() {
    if (GG_Manager* crew = crewGroup()) crew->AllGangToCar();
}

void VanController::AlertCrew() {
    GG_Manager* crew = crewGroup();
    if (!crew) return;
    for (const eng::Ref<GM_Controller>& m : crew->groupMemebers)
        if (m) m->GetTarget();
}

// With 3 places, members 0 to 4 get places 0, 1, 2, 2, 2. The empty check must come first, because
// size() - 1 is unsigned and would wrap to a huge index.
eng::Transform* VanController::placeFor(const std::vector<eng::Ref<eng::Transform>>& places, std::size_t i) {
    if (places.empty()) return nullptr;
    return places[std::min(i, places.size() - 1)];
}

void VanController::placeCrewAt(const std::vector<eng::Ref<eng::Transform>>& places, bool stayThere) {
    GG_Manager* crew = crewGroup();
    if (!crew) return;
    // A copy: a member's walk out may change the group's list.
    const std::vector<eng::Ref<GM_Controller>> members = crew->groupMemebers;
    // The index counts list slots, so a missing member leaves its place unused and the others keep
    // theirs.
    for (std::size_t i = 0; i < members.size(); ++i) {
        GM_AI* ai = members[i] ? members[i]->AIcontroller.get() : nullptr;
        if (!ai) continue;
        ai->doNotFollow = stayThere;
        if (eng::Transform* place = placeFor(places, i)) ai->GetToPos(*place);
    }
}

// Unlike placeCrewAt, this sets positions directly instead of having the members walk. Each is
// made idle, its agent stopped and its run animation ended, so that nobody carries on with an
// earlier errand; with no places listed they are reset where they stand.
void VanController::putCrewHome(const std::vector<eng::Ref<eng::Transform>>& places) {
    GG_Manager* crew = crewGroup();
    if (!crew) return;
    for (std::size_t i = 0; i < crew->groupMemebers.size(); ++i) {
        GM_Controller* m = crew->groupMemebers[i];
        GM_AI* ai = m ? m->AIcontroller.get() : nullptr;
        if (!ai) continue;
        ai->aIState = GM_AI::AIState::idle;
        if (eng::Transform* place = placeFor(places, i)) m->transform().setPosition(place->position());
        if (ai->navMeshAgent) ai->navMeshAgent->setStopped(true);
        ai->ResetAll();
        if (ai->animator) ai->animator->setBool("run", false);
    }
}

GETAWAY_COMPONENT(VanController,
    field("_vanState", &VanController::_vanState),
    field("distanceToRide", &VanController::distanceToRide, range(0, 10000)),
    field("weaponDamage", &VanController::weaponDamage, range(0, 1e9)),
    field("distanceToOpenDoor", &VanController::distanceToOpenDoor, range(0, 10000)),
    field("door", &VanController::door),
    field("animator", &VanController::animator),
    field("healthBarPrefab", &VanController::healthBarPrefab),
    field("navmeshPathDraw", &VanController::navmeshPathDraw),
    field("navMesh", &VanController::navMesh),
    field("pos", &VanController::pos),
    field("steeringSpeed", &VanController::steeringSpeed, range(0.01, 1000)),
    field("DeathAnimator", &VanController::DeathAnimator),
    field("fire", &VanController::fire),
    op("AwaitingPlayer", &VanController::AwaitingPlayer),
    op("TurnOffArrow", &VanController::TurnOffArrow),
    op("TurnOnArrow", &VanController::TurnOnArrow),
    op("BackToMansion", &VanController::BackToMansion),
    op("ResetCar", &VanController::ResetCar));
