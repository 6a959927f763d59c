#pragma once
#include <string>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace eng {
class Animator;
class Transform;
} // namespace eng

class WeaponController;

// One look a crew member or a rival can take: a child object with its own model, aim point and hand
// weapon. The unit's GM_Controller picks one of its looks when it is created and adopts that look's
// animator, aim point and weapon. No behaviour of its own.
class GM_Type : public eng::Component {
public:
    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::Transform> weaponAim;
    eng::Ref<WeaponController> weaponController;
    bool isAvaliable = false;
    std::string _image;   // portrait sprite for the targets bar
};
