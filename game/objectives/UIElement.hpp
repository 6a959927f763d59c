#pragma once
#include <functional>
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace eng {
class CanvasGroup;
}

// Something shown and hidden through a canvas group: shown is alpha 1, interactable and hit by the
// pointer; hidden is none of these. The state-changed listeners hear every show and hide while
// IsShowed still holds the old state.
class UIElement : public eng::Component {
public:
    eng::Ref<eng::CanvasGroup> _canvasGroup;
    bool IsShowed = false;

    void ShowElement();
    void HideElement();

    void addStateChangedListener(std::function<void()> l) { OnElementStateChanged.push_back(std::move(l)); }
    void removeStateChangedListeners() { OnElementStateChanged.clear(); }

protected:
    virtual void OnShow() = 0;
    virtual void OnHide() = 0;

private:
    void setShown(bool shown);

    std::vector<std::function<void()>> OnElementStateChanged;
};
