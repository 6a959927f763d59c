#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

// Path data for the level designer: the points of a curve, anchors along it and a count of things
// to place on it. Nothing reads them yet.
class CurvedPathController : public eng::Component {
public:
    std::vector<glm::vec3> pathCreator;                      // the curve's points, in world space
    std::vector<eng::Ref<eng::Transform>> pathAnchorsTransforms;
    int spawnableNumber = 0;
};
