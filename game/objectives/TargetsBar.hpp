#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/Routine.hpp"
#include "engine/scene/SceneEvent.hpp"

class GM_Controller;
class TargetBarObject;

// The level's strip of targets in the HUD. Each target of the level registers as it is created and
// takes the next slot, left to right. A bar with a slot template grows a slot for every target beyond
// its last, and lays its row out again, centred, shrunk to fit within its widest; a bar without one
// does not show a target beyond its last slot. Shortly after the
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
    eng::TemplateRef slotTemplate;   // copied for a target beyond the last slot; none: not shown
    float slotSpacing = 92;          // between slot centres, in the bar's units
    float maxWidth = 680;            // the widest the bar grows; past it, bar and slots shrink to fit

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
    static constexpr float kPadding = 12;   // the bar's width beyond its row of slots

    TargetBarObject* addSlot();
    void fitSlots();
    eng::Routine waitDealy();
};
