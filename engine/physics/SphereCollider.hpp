#pragma once
#include "engine/physics/Collider.hpp"

namespace eng {

// A sphere of `radius` around `center`; scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r);

    ColliderShape shape() const override;

private:
    float radius_ = 0.5f;
};

} // namespace eng
