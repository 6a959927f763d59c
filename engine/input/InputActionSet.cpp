/*
 * Calls bindAction once per pair of name and path, so an action without paths binds nothing, and
 * registers the component's field.
 */
#include "engine/input/InputActionSet.hpp"

#include "engine/input/Input.hpp"

namespace eng {

void InputActionSet::onCreate() {
    Input& input = world().service<Input>();
    for (const auto& a : actions)
        for (const auto& path : a.bindings) input.bindAction(a.name, path);
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::InputActionSet, "InputActionSet", field("actions", &eng::InputActionSet::actions));
