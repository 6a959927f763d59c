#pragma once
// The Detour side of the navigation service. Only the navigation sources include this file.
#include <cstdint>
#include <vector>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <glm/glm.hpp>

#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshCache.hpp"

namespace eng {

struct NavMesh::Impl {
    ~Impl() { release(); }
    void release();

    // The polygon nearest to `p` within the half extents, with the nearest point on it; 0 if none.
    dtPolyRef nearest(const glm::vec3& p, const glm::vec3& halfExtents, glm::vec3& onMesh) const;
    static dtPolyRef nearest(const dtNavMeshQuery* q, const dtQueryFilter& f, const glm::vec3& p, const glm::vec3& halfExtents,
                             glm::vec3& onMesh);
    dtCrowdAgentParams params(const NavMeshAgent& a) const;
    void place(NavMeshAgent& a);      // into the crowd where its transform is
    void unplace(NavMeshAgent& a);
    void requestMove(NavMeshAgent& a);
    void applyParams(NavMeshAgent& a);

    NavMeshBuildSettings settings;
    NavMeshCache::Recipe recipe;   // what the mesh was built from
    bool cached = false;           // the mesh came from the data directory
    bool swept = false;            // the data directory's leftover cache files are gone
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtNavMesh* wideMesh = nullptr;        // for wide vehicles' paths; none without a wide radius
    dtNavMeshQuery* wideQuery = nullptr;
    dtQueryFilter filter;
    std::vector<NavMeshAgent*> agents;     // in the order they were enabled
    std::vector<NavMeshSource*> sources;
};

inline glm::vec3 toGlm(const float* v) { return {v[0], v[1], v[2]}; }

} // namespace eng
