// libFuzzer target for the navigation cache's reader. Whatever the bytes (sealed with their checksum),
// reading them for the recipe they record ends with a mesh or a reason, and Detour is handed nothing it would read or write out
// of bounds: the mesh read answers nearest-point and path searches across its tiles, and writing it
// gives a file that reads back to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/navigation/NavMeshCache.hpp"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "navigation cache fuzz: %s\n", what.c_str());
    std::abort();
}

// Searches from the middle of each tile to the middle of the next, as agents would.
void search(const dtNavMesh& mesh) {
    dtNavMeshQuery* q = dtAllocNavMeshQuery();
    if (!q || dtStatusFailed(q->init(&mesh, 256))) fail("a mesh read cannot be searched");
    dtQueryFilter filter;
    const float half[3] = {4, 8, 4};
    float from[3] = {0, 0, 0};
    dtPolyRef start = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh.getTile(i);
        if (!t || !t->header) continue;
        float to[3];
        for (int k = 0; k < 3; ++k) to[k] = (t->header->bmin[k] + t->header->bmax[k]) / 2;
        dtPolyRef end = 0;
        float onMesh[3];
        q->findNearestPoly(to, half, &filter, &end, onMesh);
        if (start && end) {
            dtPolyRef path[64];
            int count = 0;
            q->findPath(start, end, from, onMesh, &filter, path, &count, 64);
            float corners[3 * 16];
            int cornerCount = 0;
            if (count > 0) q->findStraightPath(from, onMesh, path, count, corners, nullptr, nullptr, &cornerCount, 16);
            float h = 0;
            q->getPolyHeight(end, onMesh, &h);
        }
        if (end) {
            start = end;
            for (int k = 0; k < 3; ++k) from[k] = onMesh[k];
        }
    }
    dtFreeNavMeshQuery(q);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input is a file without its checksum: the target seals it, so that changes reach the
    // checks behind the checksum instead of all ending at it.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    eng::NavMeshCache::Key sum;
    sum.add(bytes.data(), bytes.size());
    const std::uint64_t sealed = sum.value();
    bytes.append(reinterpret_cast<const char*>(&sealed), sizeof sealed);
    const auto recipe = eng::NavMeshCache::recipeOf(bytes);
    const eng::NavMeshCache::Recipe expected = recipe ? *recipe : eng::NavMeshCache::Recipe{};
    std::string why;
    const auto mesh = eng::NavMeshCache::read(bytes, expected, why);
    if (!mesh) {
        if (why.empty()) fail("a refused file gives no reason");
        return 0;
    }
    search(*mesh);
    const std::string written = eng::NavMeshCache::write(*mesh, expected);
    const auto again = eng::NavMeshCache::read(written, expected, why);
    if (!again) fail("a written mesh does not read back: " + why);
    if (eng::NavMeshCache::write(*again, expected) != written) fail("a written mesh reads back different");
    return 0;
}
