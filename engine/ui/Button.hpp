#pragma once
#include <string>

#include "engine/scene/Component.hpp"
#include "engine/scene/SceneEvent.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace eng {

// A pressable widget: a finger that goes down and up on it (on its graphic or a child's) clicks it,
// which plays clickSound (the game's "tap" unless the level data names another; "" for none) and
// invokes onClick, unless the button or a canvas group above it is not interactable.
// isPressed() is true while a finger holds it, for the renderer's pressed look.
class Button : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
public:
    bool interactable = true;
    SceneEvent onClick;
    std::string clickSound = "tap";

    bool isInteractable() const;   // own flag and every canvas group above
    bool isPressed() const { return pressed_ > 0; }
    void click();                  // what a click does, for code and tests

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;

protected:
    void onDisable() override { pressed_ = 0; }

private:
    int pressed_ = 0;
};

} // namespace eng
