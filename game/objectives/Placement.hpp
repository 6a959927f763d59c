#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/Routine.hpp"
#include "engine/scene/SceneEvent.hpp"
#include "game/objectives/UIElement.hpp"

class ObjectiveManager;
class ProgressBar;

// A spot of the level that reacts when an allowed object enters the Trigger on its own object:
//   trigger   the van's guidance arrow and route line go off (a site's parking spot);
//   stay      the boss stands still while the delay runs, then the shop of objectiveManager is robbed;
//   _upgrade  the delay runs, then Updates is raised (an upgrade station).
// One delay at a time: an entry while a delay runs is ignored, and leaving (or CancelProgree, or the
// placement being switched off) stops it; a stopped stay delay gives the player the input back.
class Placement : public UIElement {
public:
    enum class Type : std::int32_t { trigger = 0, stay = 1, _upgrade = 2 };

    Type BoxType = Type::trigger;
    bool _useDelay = false;
    float _delayTime = 0;
    bool _useProgressBar = false;
    eng::Ref<ProgressBar> _progressBar;
    bool _resetOnExit = false;
    eng::Ref<eng::GameObject> stored;
    eng::Ref<ObjectiveManager> objectiveManager;
    eng::SceneEvent Updates;

    void OnPlayerEnter(eng::GameObject* player);
    void OnPlayerExit(eng::GameObject* player);
    void ReEnter();
    void CancelProgree();

    bool delayRunning() const { return isRunning(delay_); }
    // Seconds of the running delay so far (0 when none runs).
    float delayElapsed() const { return delayRunning() ? elapsed_ : 0; }

protected:
    void onCreate() override { ShowElement(); }
    void onStart() override { SubscribeEvents(); }
    void onDisable() override;
    void OnShow() override {}
    void OnHide() override {}

private:
    enum class Completion { stay, upgrade };

    void SubscribeEvents();
    void startDelay(Completion completion);
    eng::Routine WaitDelay(Completion completion);
    void stayCompleted();
    void stopDelay();
    void giveInputBack();
    void record(const char* event) const;
    std::string placementName() const;   // "site/placement", as the timeline and the log name it

    eng::RoutineHandle delay_;
    float elapsed_ = 0;
    // A stay's delay has taken the player's input and not yet given it back.
    bool holdsInput_ = false;
};

GETAWAY_ENUM(Placement::Type, "trigger", "stay", "_upgrade");
