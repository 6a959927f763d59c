#pragma once
#include "engine/navigation/NavMesh.hpp"
#include "engine/scene/Component.hpp"

namespace eng {

// The level's navigation settings as level data. At its start it builds the world's navigation mesh
// (when `buildOnStart`), by which time every object of the level placed with it is enabled.
// The scene event operation "Build" builds it again.
class NavMeshSurface : public Component {
public:
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f;
    float cellSize = 0.4f;
    float cellHeight = 0.2f;
    float wideAgentRadius = 0.0f;   // NavMeshBuildSettings::wideAgentRadius
    bool buildOnStart = true;

    NavMeshBuildSettings settings() const;
    void Build();

protected:
    void onStart() override;
};

} // namespace eng
