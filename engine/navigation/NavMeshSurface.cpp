/*
 * Turns the component's fields into a build request to the world's NavMesh service, from the start
 * hook or the scene event operation. It holds no mesh and keeps no result, so a repeated build
 * reads the fields afresh.
 */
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
    // A false result ends in this log line only: neither onStart nor a scene event learns of it.
    if (!world().service<NavMesh>().build(settings()))
        world().log().write("NavMeshSurface: no walkable ground under " + gameObject().name());
}

void NavMeshSurface::onStart() {
    if (buildOnStart) Build();
}

} // namespace eng

// The ranges bound what level data may set; code that writes the public fields bypasses them, and
// settings() copies without a check.
GETAWAY_COMPONENT_NAMED(eng::NavMeshSurface, "NavMeshSurface", field("agentRadius", &eng::NavMeshSurface::agentRadius, range(0.05, 50)),
                        field("agentHeight", &eng::NavMeshSurface::agentHeight, range(0.1, 100)),
                        field("agentClimb", &eng::NavMeshSurface::agentClimb, range(0, 100)),
                        field("agentSlope", &eng::NavMeshSurface::agentSlope, range(1, 90)),
                        field("cellSize", &eng::NavMeshSurface::cellSize, range(0.05, 5)),
                        field("cellHeight", &eng::NavMeshSurface::cellHeight, range(0.05, 5)),
                        field("wideAgentRadius", &eng::NavMeshSurface::wideAgentRadius, range(0, 50)),
                        field("buildOnStart", &eng::NavMeshSurface::buildOnStart), op("Build", &eng::NavMeshSurface::Build));
