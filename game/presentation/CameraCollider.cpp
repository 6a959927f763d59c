/*
 * Keeps a list of the renderers inside the volume, ghosting them on entry and showing them again
 * on exit.
 */
#include "game/presentation/CameraCollider.hpp"

#include <algorithm>

#include "engine/physics/Collider.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/scene/Codec.hpp"

void CameraCollider::onTriggerEnter(eng::Collider& other) {
    auto* renderer = other.gameObject().getComponent<eng::Renderer>();
    if (!renderer) return;
    Object.emplace_back(renderer);
    // Goes over the whole list, so a renderer still listed after an earlier exit showed it is
    // ghosted again.
    for (auto& r : Object)
        if (r) r->hideAsGhost();
}

void CameraCollider::onTriggerExit(eng::Collider& other) {
    auto* renderer = other.gameObject().getComponent<eng::Renderer>();
    if (!renderer) return;
    renderer->show();
    const auto it = std::find_if(Object.begin(), Object.end(), [&](const auto& r) { return r.get() == renderer; });
    // Removes one entry only, leaving the second of an object listed twice.
    if (it != Object.end()) Object.erase(it);
}

GETAWAY_COMPONENT(CameraCollider, field("Object", &CameraCollider::Object));
