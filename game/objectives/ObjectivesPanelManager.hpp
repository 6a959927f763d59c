#pragma once
#include <functional>
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/Routine.hpp"
#include "game/objectives/ObjectivesData.hpp"

namespace eng {
class Text;
}

class PlayerController;

// The level's chain of objectives (LevelController's objectivesDatas), one current at a time, shown
// in the HUD's objectives panel. The places where things happen report by objective type; a report
// of the current objective's type pays its reward, saves the chain's position (objectiveNumber) and
// plays "Objective Complete Animation"; two seconds later the next objective is shown with
// "Objective New Animation", unless the list or the level's robbery sites have run out. Any other
// report is lost. The boss's guidance arrow points where the current objective is done.
//
// The chain is kept in step with the world: before an objective is shown, those the world has
// already done are completed at once (see catchUp). A level always starts again at home with no
// chase, while the saved position may stand between a robbery and getting home; and a robbery done
// while the chain asked for something else is counted in the save but reported to nobody.
class ObjectivesPanelManager : public eng::Component {
public:
    static ObjectivesPanelManager* instance;

    bool isObjectiveAvailabe = false;
    eng::Ref<eng::Text> objectiveDescriptionText;

    // The current objective, an entry of the level's list, or null.
    ObjectivesData* currentObjective() const;

    void CheckObjectve(ObjectivesData::ObjectiveType objectiveType);
    void ObjectiveComplete();
    void CheckArrow();
    void SetNewObjective();
    void CallResourcesEvent();

    // onResourcesCollected: raised by CallResourcesEvent with this component as sender.
    void addResourcesCollectedListener(std::function<void(ObjectivesPanelManager&)> l) { onResourcesCollected.push_back(std::move(l)); }
    void removeResourcesCollectedListeners() { onResourcesCollected.clear(); }

    ~ObjectivesPanelManager() override;

protected:
    void onCreate() override { instance = this; }
    void onStart() override { startRoutine(LoadingObjective()); }
    void onDestroy() override;

private:
    eng::Routine LoadingObjective();
    eng::Routine CompleteObjective();
    eng::Routine SettingNewObjective();
    void showCurrent();
    void catchUp();
    bool alreadyDone(int index) const;
    int robberiesBefore(int index) const;
    bool escapePending() const;
    void playPanelClip(const char* clip);
    bool arrowOnMansionDoor(const PlayerController& boss) const;

    void pointAtUpgrades(PlayerController& boss);

    int currentIndex_ = -1;
    // The list's types as the level loaded them: a completed objective's own type is set to None.
    std::vector<ObjectivesData::ObjectiveType> loadedTypes_;
    std::vector<std::function<void(ObjectivesPanelManager&)>> onResourcesCollected;
};
