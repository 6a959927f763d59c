#pragma once
#include <vector>

#include "engine/scene/Component.hpp"

namespace eng {
class MeshRenderer;
} // namespace eng

// A trigger volume between the camera and the followed target: scenery entering it stops being drawn
// until it leaves. `Object` lists the hidden renderers in order of entry; an object with two colliders
// in the volume is listed twice, and the first exit shows it again.
class CameraCollider : public eng::Component {
public:
    std::vector<eng::Ref<eng::MeshRenderer>> Object;

protected:
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};
