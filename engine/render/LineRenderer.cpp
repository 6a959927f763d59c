/*
 * Gives the line's points in world space, whichever space they are stored in, and registers its
 * fields.
 */
#include "engine/render/LineRenderer.hpp"

#include "engine/scene/Codec.hpp"

namespace eng {

std::vector<glm::vec3> LineRenderer::worldPoints() const {
    // The result is a copy either way, so changing it leaves the line as it was.
    if (useWorldSpace) return points;
    std::vector<glm::vec3> out;
    out.reserve(points.size());
    for (const auto& p : points) out.push_back(transform().transformPoint(p));
    return out;
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::LineRenderer, "LineRenderer",
    field("points", &eng::LineRenderer::points),
    field("width", &eng::LineRenderer::width, range(0.001, 1000)),
    field("color", &eng::LineRenderer::color),
    field("useWorldSpace", &eng::LineRenderer::useWorldSpace),
    field("material", &eng::LineRenderer::material));
