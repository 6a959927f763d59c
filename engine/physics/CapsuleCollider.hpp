#pragma once
#include "engine/physics/Collider.hpp"

namespace eng {

// A capsule around `center` along a local axis (`direction`: 0 x, 1 y, 2 z). `height` runs from
// end to end, caps included, and is never less than twice the radius. The radius scales with the
// larger of the two other axes of the object's scale, the height with the axis's own.
class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    int direction() const { return direction_; }
    void setDirection(int axis);

    ColliderShape shape() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

} // namespace eng
