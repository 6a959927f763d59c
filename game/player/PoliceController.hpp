#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Routine.hpp"

namespace eng {
class Animator;
class NavMeshAgent;
class ParticleEffect;
class RectTransform;
class SoundLoop;
class Transform;
} // namespace eng

class HealthBar;
class ShotTracer;
class VanController;

// The police car. Once the boss boards the van while the chasing stars show, the car chases the
// van over the navigation mesh; within 10 of it the gun comes out, the car turns to the van and
// shoots it, one shot each time its countdown from 10 (falling by weaponFireRate a second) runs
// out. The van's rear guns shoot back: at zero health the car burns where it stands, the chase is
// over, and 3 seconds later it is back at its start, repaired. When the van gets home, or is
// wrecked, the car drives back to its station and is repaired 3 seconds later.
//
// The car's bar floats over it while it is within 20 of the boss.
class PoliceController : public eng::Component {
public:
    static PoliceController* instance;

    eng::Ref<eng::NavMeshAgent> agent;
    eng::Ref<eng::Transform> followTransform;   // where the van's rear guns aim
    eng::Ref<eng::Animator> animator;           // the wreck animation: on while wrecked
    eng::Ref<eng::GameObject> fire;
    float fireRateTimer = 10;
    eng::Ref<eng::ParticleEffect> bulletMuzzle;
    float weaponFireRate = 75;
    float WeaponDamage = 0;
    eng::Ref<VanController> vanController;
    bool weaponIsOn = false;
    eng::Ref<eng::GameObject> weapon;
    eng::Ref<eng::Transform> policeStation;
    bool chasing = false;
    bool backToBase = false;
    eng::Ref<eng::Transform> _target;
    eng::Ref<HealthBar> healthBar;
    float health = 100;
    float _health = 0;                          // the maximum: health at start
    eng::TemplateRef healthBarPrefab;
    glm::vec3 startPos{0};
    eng::RoutineHandle _vibrate;
    bool isDead = false;
    eng::Ref<ShotTracer> tracer;                // the line of each shot, muzzle to van
    eng::Ref<eng::SoundLoop> siren;             // wails while the car is on duty

    static constexpr float kShootingRange = 10;
    static constexpr float kStopDistance = 5.5f;
    static constexpr float kBarReach = 20;
    static constexpr double kResetSeconds = 3;
    static constexpr double kVibrateSeconds = 0.2;

    // Makes the van the target and starts the chase; a car that was driving home turns round.
    void SetTarget();
    void BackToBase();
    // The van is gone: the rear guns go in and the car drives home.
    void playerIsGone();
    // A hit of the van's rear guns. A wrecked car takes no more hits.
    void PerformDamage(float damage);
    void Die();
    void Shooting();
    void FollowTarget();
    // Chasing, or on the way home and not there yet; never while wrecked (the lights flash).
    bool onDuty() const;

    ~PoliceController() override;

protected:
    void onCreate() override { instance = this; }
    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override { updateSiren(); }
    void onLateFrame() override { WorldSpaceUi(); }
    void onDestroy() override;

private:
    eng::Routine resetHealth();
    eng::Routine vibrate();
    eng::Routine resetVan();
    void WorldSpaceUi();
    void makeHealthBar();
    void changeBar(float fraction);
    void showWeapon(bool shown);
    void hideChasingStars();
    void turnOffRearGuns();
    void shootVan();
    void milestone(const char* event, nlohmann::json fields = nullptr);
    void updateSiren();

    eng::RectTransform* barRect_ = nullptr;
    bool sirenWanted_ = false;
};
