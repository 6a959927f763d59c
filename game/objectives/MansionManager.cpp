/*
 * Runs the return to the mansion and the healing that goes with it. OnCarParked stores the parking
 * box and its parent, calls off the police and starts a chain of routines: outOfVan takes input
 * away and waits briefly, WaitDelay glides the van into the box, and crewOut lets everyone out and
 * gives input back. The arriving_ flag spans that chain and keeps a second parking from starting
 * another. Apart from it, the trigger heals a hurt boss, and the physics step can steer him to the
 * centre.
 */
#include "game/objectives/MansionManager.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "game/combat/AI_Manager.hpp"
#include "game/combat/CrewManager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/objectives/ObjectiveManager.hpp"
#include "game/objectives/ObjectivesPanelManager.hpp"
#include "game/objectives/Placement.hpp"
#include "game/objectives/VanGlide.hpp"
#include "game/player/BackWeaponController.hpp"
#include "game/player/DoorController.hpp"
#include "game/player/PlayerController.hpp"
#include "game/player/PoliceController.hpp"
#include "game/player/VanController.hpp"
#include "game/state/GameManager.hpp"

MansionManager* MansionManager::instance = nullptr;

// Clears the shared pointer only if it still names this object, so a manager created later, which
// took it over in onCreate, is not lost when an older one goes.
MansionManager::~MansionManager() {
    if (instance == this) instance = nullptr;
}

void MansionManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void MansionManager::onCreate() {
    instance = this;
    // Without a material object or a texture name the renderers keep the textures they have.
    if (!material || levelTexture.empty()) return;
    for (eng::MeshRenderer* r : material->getComponents<eng::MeshRenderer>()) r->texture = levelTexture;
}

void MansionManager::onPhysicsStep() {
    // The order is repeated on each physics step while the flag is set; nothing in this class
    // clears it.
    if (GettingPlayerInside && Center && PlayerController::instance) PlayerController::instance->GotoPos(*Center);
}

// The boss heals when he walks in hurt; a healing routine that already runs is left alone.
void MansionManager::onTriggerEnter(eng::Collider& other) {
    if (!other.gameObject().compareTag("Player") || !PlayerController::instance) return;
    GM_Controller* boss = PlayerController::instance->controller;
    if (boss && !boss->isHealthFull()) boss->HealPlayer();
}

void MansionManager::BakcToMansion() {
    if (mansionPlacement) mansionPlacement->gameObject().setActive(true);
}

void MansionManager::OnCarParked(eng::GameObject* _box) {
    if (!_box) {
        world().log().write("MansionManager on \"" + gameObject().name() + "\": OnCarParked was called without a parking box; nothing happens");
        return;
    }
    // Calls made during an arrival are dropped before they can replace the box and parent that the
    // running glide depends on.
    if (arriving_) return;
    box.reset(&_box->transform());
    placemnt.reset(_box->transform().parent());
    arriving_ = true;
    sendPoliceBackToBase();
    startRoutine(outOfVan());
    // Switching the parent object off leaves the placemnt reference set, and WaitDelay still
    // passes it to the glide.
    if (placemnt) placemnt->gameObject().setActive(false);
    PlayerController* boss = PlayerController::instance;
    if (boss) boss->cantFight = true;
    if (ObjectivesPanelManager::instance) ObjectivesPanelManager::instance->CheckObjectve(ObjectivesData::ObjectiveType::EscapePolice);
    // The rest needs a door: the arrow, the first objective's car placement and the crew's
    // healing. The arrival started above goes on without one.
    if (!doorController) return;
    if (boss) boss->arrowTarget.reset(&doorController->transform());
    AI_Manager* ai = AI_Manager::instance;
    if (ai && !ai->AllObjectives.empty() && ai->AllObjectives.front() && ai->AllObjectives.front()->CarPlacement)
        ai->AllObjectives.front()->CarPlacement->gameObject().setActive(true);
    healHurtCrew();
}

void MansionManager::healHurtCrew() {
    if (!CrewManager::instance || !CrewManager::instance->playerGang) return;
    int healed = 0;
    for (GM_Controller* member : CrewManager::instance->playerGang->groupMemebers) {
        // Members at full health are skipped, so the count recorded below covers hurt ones only,
        // and a crew with none leaves no entry.
        if (!member || member->isHealthFull()) continue;
        member->HealPlayer();
        ++healed;
    }
    if (healed > 0) world().service<eng::Timeline>().record("crew healed", {{"members", healed}});
}

eng::Routine MansionManager::outOfVan() {
    if (GameManager::instance) GameManager::instance->gameInputEnabled = false;
    co_await eng::seconds(0.1);
    startRoutine(WaitDelay());
}

eng::Routine MansionManager::WaitDelay() {
    // Tested after the short wait, not when the car parks. Clearing arriving_ here lets a later
    // parking be accepted.
    if (!VanController::instance || !box) {
        arriving_ = false;
        co_return;
    }
    // The loop's test does the moving: each step() advances the glide by the frame's time and
    // returns true once it is done. The first step therefore runs before any frame is waited for.
    VanGlide glide(VanController::instance, box, placemnt, VanGlide::Agent::Kept);
    while (!glide.step(world().time().deltaTime)) co_await eng::endOfFrame();
    world().service<eng::Timeline>().record("parked home", {{"glide", glide.elapsed()}});
    co_await eng::endOfFrame();
    crewOut();
}

// The boss leaves before the crew is dropped, and input returns only after both. Van, boss and
// game manager are tested separately, so one that is absent does not stop the others' steps.
void MansionManager::crewOut() {
    arriving_ = false;
    VanController* van = VanController::instance;
    if (van && van->animator) van->animator->setTrigger("isOpening");
    PlayerController* boss = PlayerController::instance;
    if (boss) boss->GetOutOfVan();
    if (van) van->DropAllCrew(&GangPos);
    if (GameManager::instance) GameManager::instance->gameInputEnabled = true;
    // A kinematic body ignores forces and collisions; turning that off hands the boss back to the
    // physics simulation once he is out.
    if (boss && boss->Rb) boss->Rb->isKinematic = false;
    HasArrived();
}

// Registered as an operation as well, so it can be run by name apart from crewOut; it then turns
// off the rear guns and leaves the arrival state alone.
void MansionManager::HasArrived() { turnOffRearGuns(); }

void MansionManager::sendPoliceBackToBase() {
    if (PoliceController::instance) PoliceController::instance->BackToBase();
}

void MansionManager::turnOffRearGuns() {
    if (BackWeaponController::instance) BackWeaponController::instance->TurnOffWeapons();
}

GETAWAY_COMPONENT(MansionManager,
    field("mansionPlacement", &MansionManager::mansionPlacement),
    field("ExitTrigger", &MansionManager::ExitTrigger),
    field("GangPos", &MansionManager::GangPos),
    field("Center", &MansionManager::Center),
    field("GettingPlayerInside", &MansionManager::GettingPlayerInside),
    field("doorController", &MansionManager::doorController),
    field("levelTexture", &MansionManager::levelTexture),
    field("material", &MansionManager::material),
    field("upgrades", &MansionManager::upgrades),
    op("BakcToMansion", &MansionManager::BakcToMansion),
    op("OnCarParked", &MansionManager::OnCarParked),
    op("HasArrived", &MansionManager::HasArrived));
