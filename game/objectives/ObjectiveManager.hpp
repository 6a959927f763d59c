#pragma once
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/Routine.hpp"
#include "engine/scene/SceneEvent.hpp"
#include "game/objectives/ObjectivesData.hpp"

namespace eng {
class Transform;
}

class GG_Manager;
class Placement;

// One robbery site: a shop guarded by a rival gang group, the van's parking spot (CarPlacement) and
// the spot at the shop where the boss stands while the shop is robbed (ShopePlacement). It ties the
// pieces together and runs the van's arrival: when the van enters the parking spot the input goes
// off, the van glides onto the parking box and turns to the spot's heading, the boss and the crew get
// out, and the input comes back. The glide is VanGlide's, with the van's navigation agent off
// throughout.
class ObjectiveManager : public eng::Component {
public:
    int cashAmount = 0;
    bool shopIsRobbed = false;
    eng::Ref<Placement> CarPlacement;
    eng::Ref<Placement> ShopePlacement;
    eng::TemplateRef moneyDebries;
    eng::Ref<GG_Manager> gG_Manager;
    eng::Ref<eng::GameObject> borders;
    bool bossObjective = false;
    ObjectivesData::ObjectiveType objectiveAttached = ObjectivesData::ObjectiveType::RobShop;
    eng::Ref<eng::Transform> box;
    eng::Ref<eng::Transform> placemnt;

    // The van has entered the parking spot; _box is the spot's parking box. Ignored while an arrival
    // runs: a second one would glide the van twice and let everyone out twice.
    void OnCarParked(eng::GameObject* _box);
    // Switches the site's gang group on.
    void SetFirst();
    // The cash effect, at the boss and following him, gone after 2 seconds.
    void FireMoneyDebries();

    bool arriving() const { return arriving_; }

private:
    eng::Routine outOfVan();
    eng::Routine WaitDelay();
    void crewOut();

    bool arriving_ = false;
};
