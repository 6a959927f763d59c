#pragma once
#include "engine/input/Input.hpp"
#include "engine/scene/Component.hpp"

// The touch questions the game asks: how many fingers are down, the phase of one, the touch record of
// one. Finger tracking is on exactly while this component is enabled. Touch records are those of the
// input service: positions in screen pixels from the top-left corner (widgets convert them with
// eng::uiPointFromScreen).
class InputManager : public eng::Component {
public:
    static InputManager* instance;

    // None when the pointer is over a widget (unless isIgnoringUI), when no finger is down, and, with
    // the log line "Error: There is no active fingers for you to get the phase", for an index past
    // the last finger.
    eng::TouchPhase GetFingerPhase(int fingerIndex, bool isIgnoringUI);
    int GetFingersCount();
    // The caller keeps fingerIndex below GetFingersCount().
    const eng::Finger& GetActiveFingerCurrentTouchProperty(int fingerIndex);

    ~InputManager() override;

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
};
