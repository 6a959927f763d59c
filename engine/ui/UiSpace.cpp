#include "engine/ui/UiSpace.hpp"

#include "engine/render/Camera.hpp"
#include "engine/services/Screen.hpp"

namespace eng {

glm::vec2 uiPointFromScreen(World& world, glm::vec2 p) {
    return {p.x, float(world.service<Screen>().height()) - p.y};
}

// Flipping y is its own inverse.
glm::vec2 screenPointFromUi(World& world, glm::vec2 p) { return uiPointFromScreen(world, p); }

glm::vec3 worldToUiPoint(World& world, const glm::vec3& p) {
    const Screen& screen = world.service<Screen>();
    const glm::vec2 size(float(screen.width()), float(screen.height()));
    const Camera* camera = Camera::main(world);
    if (!camera) return {size * 0.5f, 0.0f};
    const glm::vec3 s = camera->worldToScreenPoint(p, size);
    return {s.x, size.y - s.y, s.z};
}

} // namespace eng
