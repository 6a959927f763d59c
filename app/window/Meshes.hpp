#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/MeshRenderer.hpp"

// Low-poly primitive shapes as flat-shaded triangle lists (every triangle has its own three
// vertices, so the facets read clearly under the sun). Sizes as MeshRenderer describes them.
struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

std::vector<MeshVertex> buildMesh(eng::MeshShape shape);
