#include "engine/navigation/NavMeshSurface.hpp"

#include "engine/scene/Codec.hpp"

namespace eng {

NavMeshBuildSettings NavMeshSurface::settings() const {
    NavMeshBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentClimb = agentClimb;
    s.agentSlope = agentSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.wideAgentRadius = wideAgentRadius;
    s.name = gameObject().name();
    return s;
}

void NavMeshSurface::Build() {
    if (!world().service<NavMesh>().build(settings()))
        world().log().write("NavMeshSurface: no walkable ground under " + gameObject().name());
}

void NavMeshSurface::onStart() {
    if (buildOnStart) Build();
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::NavMeshSurface, "NavMeshSurface", field("agentRadius", &eng::NavMeshSurface::agentRadius),
                        field("agentHeight", &eng::NavMeshSurface::agentHeight),
                        field("agentClimb", &eng::NavMeshSurface::agentClimb),
                        field("agentSlope", &eng::NavMeshSurface::agentSlope),
                        field("cellSize", &eng::NavMeshSurface::cellSize),
                        field("cellHeight", &eng::NavMeshSurface::cellHeight),
                        field("wideAgentRadius", &eng::NavMeshSurface::wideAgentRadius),
                        field("buildOnStart", &eng::NavMeshSurface::buildOnStart), op("Build", &eng::NavMeshSurface::Build));
