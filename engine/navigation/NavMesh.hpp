#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/World.hpp"

namespace eng {

class NavMeshAgent;
class NavMeshSource;

// How the navigation mesh is made. The agent figures are those of the agents the mesh is made for:
// it keeps `agentRadius` away from walls and obstacles, needs `agentHeight` of headroom, steps up
// ledges up to `agentClimb` and walks slopes up to `agentSlope` degrees.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f;
    float cellSize = 0.4f;         // the horizontal grain of the mesh, in world units
    float cellHeight = 0.2f;       // the vertical grain
    float minRegionArea = 4.0f;    // islands of walkable ground smaller than this (square units) are dropped
    // Above agentRadius: a second mesh is made for wide vehicles, keeping this far from walls and
    // obstacles, so that a vehicle's path (NavPathFor::WideVehicle) goes only where it fits.
    float wideAgentRadius = 0.0f;
    int maxAgents = 512;           // agents in the crowd at once
    float maxAgentRadius = 3.0f;   // the largest agent radius the crowd expects
};

// A path over the mesh: its corners from the start to the end, both included.
struct NavMeshPath {
    enum class Status { Complete, Partial, Invalid };   // Partial: ends at the nearest reachable point
    Status status = Status::Invalid;
    std::vector<glm::vec3> corners;
};

// Whom a path is for: the walkers the mesh is made for, or a wide vehicle, whose path keeps to the
// ground where it fits (NavMeshBuildSettings::wideAgentRadius). Where the vehicle's mesh ends short of
// the goal (a goal tucked beside a building), the walkers' path carries on from there; without a
// vehicle's mesh, or without a way on it, a vehicle gets the walkers' path.
enum class NavPathFor { Walker, WideVehicle };

// The navigation of one world, on Recast, Detour and DetourCrowd: world.service<eng::NavMesh>().
//
// The mesh is built from every enabled NavMeshSource: walkable sources make the ground, obstacles
// (buildings, walls) cut holes into it. A NavMeshSurface in the level data builds it when the level
// starts; build() does it from code. Agents (NavMeshAgent) move in a crowd that is updated once a
// frame after the frame hooks, on scaled time; they avoid each other.
class NavMesh : public WorldService {
public:
    explicit NavMesh(World& world);
    ~NavMesh() override;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds the mesh anew; false (and no mesh) when the sources give no walkable ground. Agents
    // are placed on the new mesh where their transforms are and keep their destinations.
    //
    // With a data directory (Storage) the mesh is kept there, keyed by a hash of the sources'
    // geometry and the settings: a later build from the same inputs reads it back instead of
    // building, and any other inputs build afresh. An unreadable or damaged file is built over.
    // A town's scenery is scattered anew at every load, so nearly every level played is new inputs:
    // the folder keeps the kCachedMeshFiles meshes used last, not every one ever built (ten hours
    // of autopilot play left 650 files, 51 MB).
    bool build(const NavMeshBuildSettings& settings = {});
    static constexpr std::size_t kCachedMeshFiles = 16;
    bool loadedFromCache() const;   // the current mesh was read from the data directory
    // The current mesh as the data directory keeps it (empty without a mesh): equal bytes, equal mesh.
    std::string toBytes() const;
    void clear();
    bool isBuilt() const;
    const NavMeshBuildSettings& settings() const;
    std::size_t polygonCount() const;

    // The path from `from` to `to`; both must lie within a couple of units of the mesh. Returns
    // false, with an invalid path without corners, when no path starts there.
    bool calculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path, NavPathFor who = NavPathFor::Walker) const;
    NavMeshPath calculatePath(const glm::vec3& from, const glm::vec3& to, NavPathFor who = NavPathFor::Walker) const;
    bool hasWideMesh() const;
    // The point of the mesh nearest to `p`, if one lies within `maxDistance`.
    std::optional<glm::vec3> nearestPoint(const glm::vec3& p, float maxDistance = 2.0f) const;

    std::size_t agentCount() const;

    void afterFrameHooks(float dt) override;
    void sceneUnloading() override;

    struct Impl;

private:
    friend class NavMeshAgent;
    friend class NavMeshSource;
    void add(NavMeshAgent& a);
    void remove(NavMeshAgent& a);
    void add(NavMeshSource& s);
    void remove(NavMeshSource& s);
    bool start(const NavMeshBuildSettings& settings);   // the query and the crowd on the new mesh

    World& world_;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
