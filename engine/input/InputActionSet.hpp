#pragma once
#include <string>
#include <vector>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"

namespace eng {

// One action of an action set and the control paths it reads.
struct InputActionEntry {
    std::string name;
    std::vector<std::string> bindings;
};

// The input configuration of a scene: binds its actions to their control paths in the world's
// Input service when it is created. Bindings stay for the life of the world.
//   {"type": "InputActionSet", "fields": {"actions": [
//       {"name": "Move", "bindings": ["<Gamepad>/leftStick", "<Keyboard>/arrows"]}]}}
class InputActionSet : public Component {
public:
    std::vector<InputActionEntry> actions;

protected:
    void onCreate() override;
};

} // namespace eng

GETAWAY_RECORD(eng::InputActionEntry,
    field("name", &eng::InputActionEntry::name),
    field("bindings", &eng::InputActionEntry::bindings));
