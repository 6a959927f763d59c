#pragma once
#include "engine/physics/Collider.hpp"

namespace eng {

// A sphere of `radius` around `center`; scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    ColliderShape shape() const override;
};

} // namespace eng
