#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/Color.hpp"
#include "engine/render/Renderer.hpp"

namespace eng {

enum class MeshShape { Box, Sphere, Capsule, Cylinder, Plane };

// Draws one lit, coloured, low-poly shape at its object's transform. The shapes, before `size`:
// Box a 1 x 1 x 1 cube, Sphere 1 across, Capsule and Cylinder 1 across and 2 tall along y, Plane
// 10 x 10 on the ground (x and z), facing up; all centred on the object, then moved by `offset`.
// The component's enabled flag is the renderer's: a disabled renderer, or one on an inactive object,
// is not drawn.
class MeshRenderer : public Renderer {
public:
    MeshShape shape = MeshShape::Box;
    Color color;
    std::string texture;        // a pattern painted over the colour: "", "checker", "stripes",
                                // "bricks", "windows", "road", "grass" (see docs/rendering.md)
    glm::vec3 size{1};          // in local units, applied before the transform
    glm::vec3 offset{0};        // centre of the shape in local units
    bool blobShadow = false;    // a soft dark disc on the ground under it (cars, characters)
    bool emissive = false;      // gives its own light: full colour whatever the sun and sky (lamp
                                // bulbs), so that it shines in a dark theme; fog still veils it
};

} // namespace eng
