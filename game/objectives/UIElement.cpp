/*
 * Applies the new state to the canvas group, calls the listeners, updates IsShowed and runs the
 * subclass hook, in that order; without a canvas group none of this happens.
 */
#include "game/objectives/UIElement.hpp"

#include "engine/ui/CanvasGroup.hpp"

void UIElement::ShowElement() { setShown(true); }
void UIElement::HideElement() { setShown(false); }

void UIElement::setShown(bool shown) {
    if (!_canvasGroup) return;
    _canvasGroup->alpha = shown ? 1.0f : 0.0f;
    _canvasGroup->interactable = shown;
    _canvasGroup->blocksRaycasts = shown;
    const std::vector<std::function<void()>> listeners = OnElementStateChanged;
    for (const auto& l : listeners) l();
    IsShowed = shown;
    if (shown) OnShow();
    else OnHide();
}
