#pragma once
#include "engine/physics/Collider.hpp"

namespace eng {

// A box of `size` (edge lengths) around `center`, in the object's local frame; scaled with the object.
class BoxCollider : public Collider {
public:
    glm::vec3 size{1};

    ColliderShape shape() const override;
};

} // namespace eng
