#pragma once
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/SceneEvent.hpp"

namespace eng {
class Transform;
}

class GG_Manager;

// One robbery site: a shop guarded by a rival gang group, the van's parking spot and the spot at the
// shop where the boss stands while the shop is robbed. It ties the pieces together for the gang
// group and the objective list. The van's arrival and the robbery come with the placements.
class ObjectiveManager : public eng::Component {
public:
    int cashAmount = 0;
    bool shopIsRobbed = false;
    // The two spots' objects; they carry their Placement when placements exist.
    eng::Ref<eng::GameObject> CarPlacement;
    eng::Ref<eng::GameObject> ShopePlacement;
    eng::TemplateRef moneyDebries;
    eng::Ref<GG_Manager> gG_Manager;
    eng::Ref<eng::GameObject> borders;
    bool bossObjective = false;

    // Switches the site's gang group on.
    void SetFirst();
};
