#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/Routine.hpp"
#include "game/state/VariablesExtensions.hpp"

namespace eng {
class Animator;
class CapsuleCollider;
class InputActionSet;
class Rigidbody;
class Transform;
} // namespace eng

class GM_Controller;
class VanController;

// The boss: the character the player steers. Every physics step JoystickControls() reads the stick
// (the action "Move"), sets the body's horizontal velocity, plays "walk" (inside the mansion) or "run"
// (outside) and turns characterHolder toward the motion. It also carries the boss through the fixed
// transitions: out of the mansion door and on to the van, into the van, out of it, and back home to
// the mansion's centre.
//
// The scene-set speeds are the speeds inside the mansion, where the level starts (inMansion true):
// leaving multiplies both by 1.5, coming home divides them again.
//
// Camera steps written into CameraHolder::instance->playingTransformState.stepCount: 0 on foot
// outside, 1 in the van, 2 inside the mansion.
class PlayerController : public eng::Component {
public:
    static PlayerController* instance;

    VariablesExtensions::ControlType controlType = VariablesExtensions::ControlType::Joystick;
    bool isTouched = false;   // written only by the on-screen stick
    float WalkingSpeed = 0;
    float RunningSpeed = 0;
    eng::Ref<eng::Transform> characterHolder;
    eng::Ref<eng::Rigidbody> Rb;
    eng::Ref<eng::InputActionSet> playerInput;
    float rotationSpeed = 0;
    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::Transform> weaponAim;
    float aimSpeed = 7.5f;
    float _time = 0;          // seconds of zero-input steps over the whole level; never reset
    bool isEngaging = false;
    bool firing = false;
    eng::Ref<GM_Controller> controller;
    eng::Ref<eng::CapsuleCollider> capsuleCollider;
    bool onFoot = true;
    bool showArrow = true;
    eng::Ref<eng::Transform> arrowTarget;
    eng::Ref<eng::GameObject> arrow;
    eng::Ref<eng::GameObject> SemiArrow;
    eng::Ref<GM_Controller> _target;
    bool cantFight = false;
    bool inMansion = true;
    eng::RoutineHandle _setUnAggresive;
    bool isDead = false;

    void StopPlayer();
    void SetOutMansion();
    void SetInMansion();
    void GotoPos(eng::Transform& target);
    // One step of the walk to the van and, once within its distanceToRide, the boarding.
    void GoToVan(VanController& van);
    void GetOutOfVan();
    eng::Routine resetCameraHolder();
    // Points the guidance arrow at the van.
    void SetArrowTarget();

    // The nearest rival of the current gang group within half the boss's weapon range (and within
    // 10); null while cantFight. The chosen rival turns on the boss when it has no target yet.
    GM_Controller* FindClosestTarget();
    void ShopRobbed(int value);   // adds a robbed shop's cash
    void playerWon();             // the level is won
    void PlayerLost();            // the game is lost: the boss died or the van was wrecked

    ~PlayerController() override;

protected:
    void onCreate() override { instance = this; }
    void onStart() override;
    void onPhysicsStep() override { JoystickControls(); }
    void onDestroy() override;

private:
    float groundHeight_ = 0;   // the height he boarded the van at

    void JoystickControls();
    void freeStep(const glm::vec3& planarVelocity);
    void easeFightingMoveLayer();
    void setCameraStep(int step);
    void setCameraTarget(eng::Transform& t);
    void showCharacter(bool shown);
    void setBool(const char* name, bool value);

    // The boss's combat and guidance arrow.
    void HandleArrowDirection();
    void engagedStep();
    void startCalmDown();
    eng::Routine setUnAggresive();
    eng::Routine setStop();
    void recordOutcome(const char* event);

    // Moves the boss up to `distance` toward `goal` on an automatic walk.
    void walkStepToward(const glm::vec3& goal, float distance);
    // `step` less what would carry his centre into a static wall.
    glm::vec3 stepClearOfWalls(glm::vec3 step);

    void pointVanAtCurrentSite(VanController& van);
    void milestone(const char* event);
    bool policeChaseIsOn() const;

    // Calls into parts of the game that other subsystems own; each does nothing until its owner exists.
    void showOwnHealthBar(bool shown);
    void alertCrew();
    void sendPoliceAfterVan();
    void setMansionWalkIn(bool on);
    void switchOnAwaitedSiteGang();
    void chooseArrowTarget();
};
