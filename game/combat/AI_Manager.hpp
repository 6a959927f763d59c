#pragma once
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/Routine.hpp"

class GG_Manager;
class GM_Controller;
class ObjectiveManager;

// The level's robbery sites in play order and their rival groups; decides whom each unit fights;
// resets and hides the fighters when a run ends. Entry 0 of both lists is the current site and its
// group; both lose their first entry together when the current group is wiped out.
class AI_Manager : public eng::Component {
public:
    static AI_Manager* instance;

    std::vector<eng::Ref<GG_Manager>> AllGangGroups;
    std::vector<eng::Ref<ObjectiveManager>> AllObjectives;
    bool awaitingNewObjective = false;

    void GetAllGangs();
    // The enemy a crew member or a rival should fight, or null (the unit then goes idle). A crew
    // member fights the rival of the current group nearest to the boss within the boss's reach; a
    // rival fights the nearest crew member within that member's own reach, or the boss when he is
    // nearer still and within his reach. Nothing 100 or more away is picked.
    GM_Controller* FindClosestTarget_Crew(GM_Controller* gM_Controller);
    void remainIdle(GM_Controller* gM_Controller);
    void RunPolice();
    void ResetAll();
    void TurnOffHealtBars();

    GG_Manager* currentGroup() const;   // entry 0 of AllGangGroups, or null

    ~AI_Manager() override;

protected:
    void onCreate() override { instance = this; }
    void onStart() override;
    void onDestroy() override;

private:
    eng::Routine waitDealy();
    void dropFinishedSites();
    GM_Controller* pickFor(GM_Controller& unit, GG_Manager* group, bool crewAsking, float& lastDistance);

    void showChasingStars();
};
