#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Color.hpp"
#include "engine/render/Renderer.hpp"

namespace eng {

// A poly-line drawn as a flat ribbon lying on the ground (facing up), `width` across, through its
// points in order. Points are world positions, or local to the object when useWorldSpace is off.
// Fewer than two points draw nothing. The component's enabled flag switches drawing.
class LineRenderer : public Renderer {
public:
    std::vector<glm::vec3> points;
    float width = 0.5f;
    Color color{1, 0.85f, 0.2f, 1};
    bool useWorldSpace = true;
    std::string material;       // a material resource by path, e.g. "material/path_mat"; empty: none

    void setPositions(std::vector<glm::vec3> p) { points = std::move(p); }
    std::size_t positionCount() const { return points.size(); }
    // The points in world space.
    std::vector<glm::vec3> worldPoints() const;
};

} // namespace eng
