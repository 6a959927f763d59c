#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace eng {
class RectTransform;
}

// The floating on-screen stick. Its own rectangle is the area that takes the finger. While exactly
// one finger is down (with game input on and the Joystick control scheme) the stick jumps to where
// that finger first touched and shows its background ring there; the knob follows the finger within
// movementRange of its rest place, and knob offset / movementRange is published to the control
// stickControlPath (the input configuration binds the action "Move" to it). Lifting the finger puts
// everything back and publishes (0, 0).
class OnScreenStickCustom : public eng::Component,
                            public eng::PointerDownHandler,
                            public eng::DragHandler,
                            public eng::PointerUpHandler {
public:
    std::string stickControlPath;
    eng::Ref<eng::RectTransform> handle;
    float movementRange = 200;
    eng::Ref<eng::RectTransform> joystickBackgroundRect;

    const std::string& controlPath() const { return stickControlPath; }
    void controlPath(const std::string& path) { stickControlPath = path; }

    void onPointerDown(const eng::PointerEvent& eventData) override;
    void onDrag(const eng::PointerEvent& eventData) override;
    void onPointerUp(const eng::PointerEvent& eventData) override;
    void Reset();

protected:
    void onStart() override;

private:
    void dragStep(const eng::PointerEvent* eventData);
    void sendValueToControl(glm::vec2 value);

    eng::RectTransform* _rectTransform = nullptr;
    glm::vec3 _handleStartPos{0};
};
