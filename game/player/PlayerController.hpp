#pragma once
#include "engine/scene/Component.hpp"
#include "game/state/VariablesExtensions.hpp"

// The boss. For now only what the touch stick and the HUD read: the control scheme and whether a
// finger is on the stick; the boss's movement comes with its own change.
class PlayerController : public eng::Component {
public:
    static PlayerController* instance;

    VariablesExtensions::ControlType controlType = VariablesExtensions::ControlType::Joystick;
    bool isTouched = false;   // written only by the on-screen stick

    ~PlayerController() override;

protected:
    void onCreate() override { instance = this; }
    void onDestroy() override;
};
