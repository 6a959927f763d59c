#pragma once
#include <vector>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/Routine.hpp"

namespace eng {
class BoxCollider;
class Transform;
} // namespace eng

class DoorController;
class Placement;

// The crew's home. After a robbery the van is guided back here and the parking spot (mansionPlacement)
// goes on. Parking in it ends the chase, glides the van onto the parking box, lets the boss and the
// crew out (the crew walks to GangPos), heals every hurt crew member, completes an EscapePolice
// objective, points the boss's arrow at the door and switches the next site's parking spot on. The
// mansion's own trigger volume heals the boss when he walks in hurt; upgrades are bought inside.
//
// The glide is the robbery site's (VanGlide), except that the van's navigation agent is left alone:
// at home the van is not taken off the mesh.
class MansionManager : public eng::Component {
public:
    static MansionManager* instance;

    eng::Ref<Placement> mansionPlacement;
    eng::Ref<eng::BoxCollider> ExitTrigger;
    std::vector<eng::Ref<eng::Transform>> GangPos;   // one place per crew member, in crew order
    eng::Ref<eng::Transform> Center;
    bool GettingPlayerInside = false;
    eng::Ref<DoorController> doorController;
    std::string levelTexture;                         // the renderer's texture name for `material`
    eng::Ref<eng::GameObject> material;               // the object whose renderers take levelTexture
    eng::Ref<eng::Transform> upgrades;
    eng::Ref<eng::Transform> box;
    eng::Ref<eng::Transform> placemnt;

    void BakcToMansion();
    // The van has entered the parking spot; _box is the spot's parking box. Ignored while an arrival
    // runs: a second one would glide the van twice and let everyone out twice.
    void OnCarParked(eng::GameObject* _box);
    void HasArrived();

    bool arriving() const { return arriving_; }

    ~MansionManager() override;

protected:
    void onCreate() override;
    void onPhysicsStep() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onDestroy() override;

private:
    eng::Routine outOfVan();
    eng::Routine WaitDelay();
    void crewOut();
    void healHurtCrew();
    void sendPoliceBackToBase();
    void turnOffRearGuns();


    bool arriving_ = false;
};
