#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "game/combat/TargetGrid.hpp"
#include "game/player/PlayerController.hpp"

class VanController;

class GM_Controller;
class ObjectiveManager;

// A gang group: the units fighting on one side. Each robbery site has one rival group guarding it;
// the player's crew is one more (CrewManager::playerGang). The group gives its members their health
// and their weapons' damage, switches their bars and itself on and off, alerts its members together
// when one of them is attacked, walks them to the van, and handles a member's death: the death of
// the current site's last rival completes the site's fight and may win the level.
class GG_Manager : public eng::Component {
public:
    std::vector<eng::Ref<GM_Controller>> groupMemebers;   // the living members
    float weaponDamage = 0;
    float MembersHealth = 0;

    void GetAllGangMembers();
    void TurnOn();
    void TurnOff();
    // The attacked member `gM_AI` and its fellows with the same guard flag turn on `engagingTarget`;
    // once per group until one of its guards dies.
    void AlertGroup(GM_Controller* engagingTarget, GM_Controller* gM_AI);
    void DeleteMember(GM_Controller* m_Controller);
    // One step of boarding the van for every member; true when all are aboard.
    bool AllGangToCar();
    void AddMember(GM_Controller* member);

    bool groupIsAlerted() const { return groupAlerted; }
    // Members of this group that have died since the level started (for the report).
    int deathCount() const { return deaths_; }
    void countDeath() { ++deaths_; }
    ObjectiveManager* site() const { return objectiveManager; }
    // The members binned for target searches, as of this frame and physics step.
    const TargetGrid& targetGrid();

protected:
    void onStart() override;

private:
    void showMemberBars(bool shown);
    void lastRivalDied();
    void reportLastSite();

    eng::Ref<ObjectiveManager> objectiveManager;
    bool groupAlerted = false;
    std::uint32_t membersVersion_ = 0;
    int deaths_ = 0;
    TargetGrid grid_;

    // Calls into parts of the game that other subsystems own.
    void closeVanForDriving(VanController& van);
    void runRearGunsIfChased();
    void showDeadEnemiesPopup();
};
