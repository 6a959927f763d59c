#pragma once
#include "engine/scene/Component.hpp"

// The trigger volume at which the boss re-boards the waiting van after a robbery: while the van is
// awaiting him, walking into it starts the walk to the van and hides the borders of the site where
// the van waits.
class RideTrigger : public eng::Component {
public:
    static RideTrigger* instance;

    eng::Ref<eng::GameObject> CurrentBorders;   // set by the robbery site where the van parks

    ~RideTrigger() override;

protected:
    void onCreate() override { instance = this; }
    void onTriggerEnter(eng::Collider& other) override;
    void onDestroy() override;
};
