#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"
#include "game/objectives/ObjectivesData.hpp"

// The level's own data and its starting switch. Its start hook puts the boss at playerPos (and the
// scene's camera rig with him, when it follows him), gives the player the input, points the guidance arrow at the van and declares the level loaded; until then the
// boss's movement step does nothing and the objective chain waits.
class LevelController : public eng::Component {
public:
    static LevelController* instance;

    glm::vec3 playerPos{0};   // world position: keep the level object at the origin
    int maxCrew = 0;
    // The boss's z where the HUD's level bar is empty and where it is full: his start and the gang
    // boss's shop. Equal values leave the bar the range the HUD gives it.
    glm::vec2 levelBarRange{0};
    std::vector<ObjectivesData> objectivesDatas;   // the level's objective chain, in order

    void OpenUpgradePanel();

    ~LevelController() override;

protected:
    void onCreate() override { instance = this; }
    void onStart() override;
    void onDestroy() override;

private:
    void placeCameraRig();
    void refreshUpgradeOffers();
};
