#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"

namespace eng {

// A perspective camera looking along its object's forward (+z), y up.
class Camera : public Component {
public:
    float fieldOfView = 60;     // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;

    // The camera the screen shows: the first active, enabled camera on an object tagged "MainCamera",
    // else the first active, enabled camera; null when there is none.
    static Camera* main(const World& world);

    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix(float aspect) const;   // OpenGL clip space, aspect = width / height

    // Pixels of a screen of the given size, origin top-left, y down; z is the distance in front of
    // the camera along its forward axis (negative: behind it).
    glm::vec3 worldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const;
    // The ray from the camera through a screen point: origin on the near plane, unit direction.
    void screenPointToRay(glm::vec2 screen, glm::vec2 screenSize, glm::vec3& origin, glm::vec3& direction) const;

protected:
    void onEnable() override;
    void onDisable() override;
};

} // namespace eng
