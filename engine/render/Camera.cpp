#include "engine/render/Camera.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/CameraList.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"

namespace eng {

void Camera::onEnable() { world().service<CameraList>().add(this); }

void Camera::onDisable() {
    if (CameraList* list = world().findService<CameraList>()) list->remove(this);
}

Camera* Camera::main(const World& world) {
    // A single live camera is the answer whatever its tag. With none listed (a camera may be enabled
    // before its hook has run, while a scene is being built) or several, the scene's order decides.
    if (const CameraList* list = world.findService<CameraList>(); list && list->cameras().size() == 1)
        return list->cameras().front();
    Camera* first = nullptr;
    for (Camera* c : world.findObjectsOfType<Camera>()) {
        if (!c->enabled()) continue;
        if (c->gameObject().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

glm::mat4 Camera::viewMatrix() const {
    // The scene's axes are x right, y up, z forward; OpenGL's eye looks along -z with x right, so
    // the view mirrors z.
    const glm::mat4 flip = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1));
    const Transform& t = transform();
    const glm::mat4 world = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    return flip * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const {
    const glm::vec4 clip = projectionMatrix(screenSize.x / screenSize.y) * viewMatrix() * glm::vec4(world, 1);
    const float depth = glm::dot(world - transform().position(), transform().forward());
    if (std::abs(clip.w) < 1e-6f) return {screenSize * 0.5f, depth};
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (0.5f - ndc.y * 0.5f) * screenSize.y, depth};
}

void Camera::screenPointToRay(glm::vec2 screen, glm::vec2 screenSize, glm::vec3& origin, glm::vec3& direction) const {
    const glm::mat4 inv = glm::inverse(projectionMatrix(screenSize.x / screenSize.y) * viewMatrix());
    const glm::vec2 ndc{screen.x / screenSize.x * 2 - 1, 1 - screen.y / screenSize.y * 2};
    glm::vec4 nearP = inv * glm::vec4(ndc, -1, 1);
    glm::vec4 farP = inv * glm::vec4(ndc, 1, 1);
    origin = glm::vec3(nearP) / nearP.w;
    direction = glm::normalize(glm::vec3(farP) / farP.w - origin);
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::Camera, "Camera",
    field("fieldOfView", &eng::Camera::fieldOfView, range(1, 179)),
    field("nearClipPlane", &eng::Camera::nearClipPlane, range(0.01, 1000)),
    field("farClipPlane", &eng::Camera::farClipPlane, range(0.1, 100000)));
