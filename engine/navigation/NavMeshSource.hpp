#pragma once
#include "engine/scene/Component.hpp"

namespace eng {

class NavMesh;

// Marks an object for the navigation mesh: walkable ground (roads, squares, floors) or, with
// `walkable` false, an obstacle (buildings, walls, props) that the mesh leaves out with a margin of
// the agent radius. The shapes are the object's solid colliders and, with `includeChildren`, those of
// its active descendants, each taken as its bounding box; an object without any counts as a unit
// cube under its transform. Only enabled sources at the time of the build count.
class NavMeshSource : public Component {
public:
    bool walkable = true;
    bool includeChildren = true;

    ~NavMeshSource() override;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class NavMesh;
    NavMesh* nav_ = nullptr;
};

} // namespace eng
