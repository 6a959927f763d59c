#pragma once
#include "engine/scene/Component.hpp"

namespace eng {

// Fades, locks or lets the pointer through a whole subtree of widgets at once. Groups nest: the
// alphas multiply, and a widget is interactable or hit only when every group above it allows it,
// up to and including a group with ignoreParentGroups. Disabled groups and groups on inactive
// objects have no effect.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;   // false: the pointer passes through the group's widgets
    bool ignoreParentGroups = false;

    // What the groups over an object (its own included) make of it.
    static float alphaAt(const GameObject& o);
    static bool interactableAt(const GameObject& o);
    static bool blocksRaycastsAt(const GameObject& o);
};

} // namespace eng
