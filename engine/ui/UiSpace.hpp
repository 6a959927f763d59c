#pragma once
#include <glm/glm.hpp>

namespace eng {

class World;

// UI space: pixels of the logical screen with the origin at the bottom-left corner and y up, so that
// "up" on the screen is +y for layouts and stick values alike. Input fingers, the GUI overlay and the
// renderer use top-left pixels with y down; these two functions convert.
glm::vec2 uiPointFromScreen(World& world, glm::vec2 screenTopLeft);
glm::vec2 screenPointFromUi(World& world, glm::vec2 uiPoint);

// A world point as the main camera (Camera::main) shows it: x, y in UI space, z the depth in front
// of the camera (negative: behind it). With no camera: the screen's centre at depth 0. Widgets that
// follow things in the world put their RectTransform's position here. The main camera is looked up
// once per frame and physics step: a camera that becomes the main one mid-frame counts from the next.
glm::vec3 worldToUiPoint(World& world, const glm::vec3& worldPoint);

// An axis-aligned rectangle, min corner and max corner.
struct UiRect {
    glm::vec2 min{0};
    glm::vec2 max{0};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool empty() const { return !(max.x > min.x && max.y > min.y); }
    bool operator==(const UiRect&) const = default;
};

} // namespace eng
