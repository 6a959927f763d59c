#pragma once
#include <vector>

#include "engine/scene/Component.hpp"

namespace eng {
class Renderer;
} // namespace eng

// A trigger volume between the camera and the followed target: the renderer of scenery entering it is
// switched off, drawn only as a see-through ghost, until it leaves. `Object` lists the hidden
// renderers in order of entry; an object with two colliders in the volume is listed twice, and the
// first exit shows it again. Any kind of renderer counts, but only one on the collider's own object.
class CameraCollider : public eng::Component {
public:
    std::vector<eng::Ref<eng::Renderer>> Object;

protected:
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};
