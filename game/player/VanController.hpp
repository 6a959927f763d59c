#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Routine.hpp"

namespace eng {
class Animator;
class NavMeshAgent;
class Transform;
} // namespace eng

class HealthBar;
class NavmeshPathDraw;
class PlayerController;

// The crew's van. A small state machine runs every physics step: it waits; it walks the boss to
// itself and boards him (OnRiding); it waits while the crew runs in (waitingForCrew); the player
// drives it with the stick (drving) along the route line to arrowTarget; after a robbery it waits
// for the boss to walk into the ride trigger (OnRidingAwait). It has health, shown by a bar that
// floats above it while the boss rides; at zero it burns and the game is lost.
//
// Driving: stick y is the throttle, a force of y × 30000000 × step along the van's own forward axis
// every step; stick x steers by x × steeringSpeed degrees a step once |y| passes 0.2, the other way
// round while reversing. The top speed, grip and weight are the body's (mass, drag, sideways drag).
class VanController : public eng::Component {
public:
    enum class VanState : std::int32_t {
        waiting = 0,
        OnRiding = 1,
        OnRidingAwait = 2,
        drving = 3,
        waitingForCrew = 4,
        dropingForCrew = 5,
    };

    static VanController* instance;

    VanState _vanState = VanState::waiting;
    eng::Ref<PlayerController> playerController;
    float distanceToRide = 2;   // ×1.5 at start
    float weaponDamage = 2;
    float distanceToOpenDoor = 0;
    eng::Ref<eng::Transform> door;
    eng::Ref<eng::Animator> animator;   // its transform is the van body, from which boarding is measured
    bool doorHasOpend = false;
    eng::Ref<eng::Transform> cameraHolder;
    eng::Ref<HealthBar> healthBar;
    eng::TemplateRef healthBarPrefab;
    glm::vec3 mansionPos{0};
    float health = 0;
    float _health = 0;          // the maximum
    eng::Ref<NavmeshPathDraw> navmeshPathDraw;
    bool isDead = false;
    eng::Ref<eng::Transform> arrowTarget;
    bool showArrow = false;
    eng::Ref<eng::NavMeshAgent> navMesh;
    std::vector<eng::Ref<eng::Transform>> pos;   // the crew's places at a robbery site, in crew order
    float steeringSpeed = 1;                     // degrees a step at full sideways stick
    bool awaiting = false;
    eng::Ref<eng::Animator> DeathAnimator;
    eng::Ref<eng::GameObject> fire;

    // The force factor of the throttle and the stick's dead zone for steering.
    static constexpr float kDriveForce = 30000000.0f;
    static constexpr float kSteeringDeadZone = 0.2f;

    void CarControls();
    void AlertCrew();
    void DropAllCrew(const std::vector<eng::Ref<eng::Transform>>* newpos);
    void PerformDamage(float damage);
    void deadVan();
    void setHealth();
    void ResetCar();
    void TurnOnArrow();
    void TurnOffArrow();
    void HandleArrowDirection();
    void BackToMansion();
    void AwaitingPlayer();

    // The parking spot of the current robbery site: the first remaining one of the level.
    eng::Transform* currentSiteParking() const;

    // The van's health bar object shown or hidden (with the boss aboard it shows).
    void showHealthBar(bool shown);
    // Place i of `places` for crew member i; the last place again for members beyond the list, so
    // that a level with fewer places than crew puts the rest together rather than nowhere. Null
    // for an empty list.
    static eng::Transform* placeFor(const std::vector<eng::Ref<eng::Transform>>& places, std::size_t i);

    // The steering of one step for stick (x, y), in degrees about the van's up axis: zero inside the
    // dead zone, against the stick while reversing.
    static float steeringAngle(float x, float y, float steeringSpeed);

    ~VanController() override;

protected:
    void onCreate() override;
    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;
    void onLateFrame() override { WorldSpaceUi(); }
    void onDestroy() override;

private:
    eng::Routine backToMansion();
    void WorldSpaceUi();
    void noteStateChange();
    void pointAtCurrentSite();
    void loseGame();
    VanState _reportedState = VanState::waiting;

    void milestone(const char* event);
    void makeHealthBar();
    void changeBar(float fraction);
    void collectCrew();
    void crewToCar();
    void placeCrewAt(const std::vector<eng::Ref<eng::Transform>>& places, bool stayThere);
    void putCrewHome(const std::vector<eng::Ref<eng::Transform>>& places);

    // The mansion's parts of the way home.
    void pointAtMansion();
    void showMansionParking();
    std::vector<eng::Ref<eng::Transform>> mansionGangPos() const;
};

GETAWAY_ENUM(VanController::VanState, "waiting", "OnRiding", "OnRidingAwait", "drving", "waitingForCrew",
             "dropingForCrew");
