#pragma once
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/SceneEvent.hpp"

class GG_Manager;
class GM_Controller;

// The player's crew. Every member the level can have is placed in advance, in hiring order, and
// starts inactive; the first CurrentCrewNumber of them (from the save) come to life at level start
// and join the crew group. Hiring brings the next one in.
class CrewManager : public eng::Component {
public:
    static CrewManager* instance;

    eng::Ref<GG_Manager> playerGang;
    std::vector<eng::Ref<GM_Controller>> AllPlayerCrew;   // hiring order; the boss is not listed
    eng::TemplateRef particle;                            // the effect where a new member comes in

    void LoadCrew();
    void CreateNewCrew();

    ~CrewManager() override;

protected:
    void onCreate() override { instance = this; }
    void onStart() override { LoadCrew(); }
    void onDestroy() override;

private:
    GM_Controller* firstToHire() const;
    void reportCrewUpgrade();   // hiring completes an UpgradeCrew objective
    // Prices come with the upgrades.
    float priceOfHire(int n) const;
};
