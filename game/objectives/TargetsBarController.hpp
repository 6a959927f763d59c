#pragma once
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

// Holds the targets bar of every level, in the order of the levels; the level spawner shows the one
// of the level it builds.
class TargetsBarController : public eng::Component {
public:
    static TargetsBarController* Instance;

    std::vector<eng::Ref<eng::GameObject>> levelTargets;

    // Switches on the bar at `levelIndex`; false when there is none.
    bool ShowLevelTargets(int levelIndex);

    ~TargetsBarController() override;

protected:
    void onCreate() override { Instance = this; }
    void onDestroy() override;
};
