#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/Routine.hpp"

class GM_Controller;
class TargetBarObject;

// The level's strip of targets in the HUD. Each target of the level registers as it is created and
// takes the next slot, left to right; a target beyond the last slot is not shown. Shortly after the
// level starts the bar marks one slot per shop already robbed in this level, in slot order, so that a
// restart shows what earlier runs achieved.
//
// Each level has its own bar; the level spawner switches the current level's on before it builds the
// level, so that Instance is that bar when the level's targets register.
class TargetsBar : public eng::Component {
public:
    static TargetsBar* Instance;

    std::vector<eng::Ref<TargetBarObject>> targetBarObjects;
    std::vector<eng::Ref<GM_Controller>> gM_Controllers;   // the registered targets, in order
    int index = 0;                                          // the next free slot

    // The slot that now shows `_sprite`, or null when every slot is taken.
    TargetBarObject* TargetAdded(GM_Controller* gM_Controller, const std::string& _sprite);
    // Moves every boss among the registered targets to the end of the list; the slots keep theirs.
    void swapBoss();

    ~TargetsBar() override;

protected:
    void onCreate() override { Instance = this; }
    void onStart() override;
    void onDestroy() override;

private:
    eng::Routine waitDealy();
};
