#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/Routine.hpp"
#include "game/player/PlayerController.hpp"

class VanController;

namespace eng {
class Animator;
class NavMeshAgent;
class Rigidbody;
class Transform;
} // namespace eng

class GG_Manager;
class GM_Controller;

// The state machine of every unit but the boss, stepped once a frame. Crew members (TeamPlayer)
// follow the boss, board and leave the van and fight the current rival group; rivals stand idle
// until they are shot or alerted, then fight and chase the crew and the boss. Whom to fight comes
// from target selection (AI_Manager); when to board or leave the van, from the van.
class GM_AI : public eng::Component {
public:
    enum class AIState : std::int32_t {
        none = 0,            // walking to the van; also the value before the start hook
        idle = 1,
        patroling = 2,       // never entered
        lookingForPoint = 3, // never entered
        chasing = 4,
        fighting = 5,
        dead = 6,
        goingToCar = 7,      // never entered
        followingBoss = 8,
        awaitingOrders = 9,
    };

    eng::Ref<eng::NavMeshAgent> navMeshAgent;
    AIState aIState = AIState::none;
    eng::Ref<GM_Controller> controller;
    // Held as a checked reference: a target destroyed after its death reads as null, never dangles.
    eng::Ref<GM_Controller> engagingTarget;
    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::Animator> HodlerAnimator;
    eng::Ref<eng::Transform> weaponAim;
    float distanceToChase = 7;
    float distanceToFollowBoss = 3;
    eng::Ref<eng::Transform> characterHolder;
    eng::Ref<GG_Manager> gangGroupManager;
    bool TeamPlayer = false;
    eng::Ref<eng::Rigidbody> rb;
    bool doNotFollow = false;
    bool MovingFighter = false;

    void ResetAll();
    void AllEnemyIsDead();
    // One step of the walk to the van and the boarding; true once the unit is aboard.
    bool GoToVan(VanController& van);
    void GetToPos(eng::Transform& pos);
    void ReachedPos();
    void GetOutOfVan();

protected:
    void onStart() override;
    void onFrame() override;

private:
    void FollowBoss();
    void WaitCommands();
    void ChaseTarget();
    void EngagingInCombat();
    eng::Routine goToPos(eng::Ref<eng::Transform> pos);
    eng::Routine walkOnTo(eng::Ref<eng::Transform> pos, bool& reached);
    // The target to chase or fight, or null after asking for a new one (gone, destroyed or dead).
    GM_Controller* liveTarget();
    void setBool(const char* name, bool value);
    void setLayer(int layer, float weight);
    void setHolderFighting(bool on);
    void moveTo(const glm::vec3& destination);
    void stopAgent();
    void showBar(bool shown);
    void setColliderEnabled(bool on);

    float aimSpeed = 0;
    float defultSpeed = 0;
    bool firing = false;
};

GETAWAY_ENUM(GM_AI::AIState, "none", "idle", "patroling", "lookingForPoint", "chasing", "fighting", "dead",
             "goingToCar", "followingBoss", "awaitingOrders");
