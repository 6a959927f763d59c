/*
 * Gates a button's clicks. A pointer click and a call from code both end in click(), which checks
 * the button and its canvas groups at that moment, then plays the sound and invokes the event.
 */
#include "engine/ui/Button.hpp"

#include "engine/audio/Sound.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/ui/CanvasGroup.hpp"

namespace eng {

bool Button::isInteractable() const { return interactable && CanvasGroup::interactableAt(gameObject()); }

void Button::click() {
    if (!isInteractable()) return;
    if (!clickSound.empty()) world().service<Sound>().play(clickSound);
    onClick.invoke();
}

void Button::onPointerDown(const PointerEvent&) { ++pressed_; }
// Stops at zero, because onDisable clears the count while a finger may still be down.
void Button::onPointerUp(const PointerEvent&) { pressed_ = pressed_ > 0 ? pressed_ - 1 : 0; }
void Button::onPointerClick(const PointerEvent&) { click(); }

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::Button, "Button",
    field("interactable", &eng::Button::interactable),
    field("onClick", &eng::Button::onClick),
    field("clickSound", &eng::Button::clickSound));
