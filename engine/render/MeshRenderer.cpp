/*
 * Registers the renderer's fields and shape names for scene data.
 */
#include "engine/render/MeshRenderer.hpp"

#include "engine/scene/Codec.hpp"

// The names pair with the MeshShape enumerators by position, so keep both lists in the same order.
GETAWAY_ENUM(eng::MeshShape, "Box", "Sphere", "Capsule", "Cylinder", "Plane");

GETAWAY_COMPONENT_NAMED(eng::MeshRenderer, "MeshRenderer",
    field("shape", &eng::MeshRenderer::shape),
    field("color", &eng::MeshRenderer::color),
    field("texture", &eng::MeshRenderer::texture),
    field("size", &eng::MeshRenderer::size, range(0.001, 10000)),
    field("offset", &eng::MeshRenderer::offset),
    field("blobShadow", &eng::MeshRenderer::blobShadow),
    field("emissive", &eng::MeshRenderer::emissive));
