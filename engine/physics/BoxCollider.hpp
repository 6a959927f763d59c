#pragma once
#include "engine/physics/Collider.hpp"

namespace eng {

// A box of `size` (edge lengths) around `center`, in the object's local frame; scaled with the object.
class BoxCollider : public Collider {
public:
    const glm::vec3& size() const { return size_; }
    void setSize(const glm::vec3& s);

    ColliderShape shape() const override;

private:
    glm::vec3 size_{1};
};

} // namespace eng
