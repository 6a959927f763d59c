#include "engine/navigation/NavMesh.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/navigation/NavMeshCache.hpp"
#include "engine/navigation/NavMeshSource.hpp"
#include "engine/navigation/NavigationInternal.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/services/Storage.hpp"

namespace eng {

namespace {

// buildTile sets this bit on walkable polygons and start makes both filters ask for it. A polygon
// whose flags stay 0 is passed over by path queries and by the crowd.
constexpr unsigned short kWalkFlag = 1;
// Sizes of the arrays that pathOver keeps on the stack. A route through more polygons than this is
// cut at the limit and reported as Partial, because its last polygon is not the goal's.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
// How far from the mesh the ends of a path query may lie.
const glm::vec3 kPathHalfExtents{2.0f, 4.0f, 2.0f};

// One box of the level's geometry: eight corners in world space.
struct Box {
    // Bit 0 of the index picks the x side, bit 1 the y side and bit 2 the z side. The face table
    // in appendTriangles relies on this order.
    glm::vec3 corners[8];
    bool walkable;
};

// Adds one box per solid collider of the source, each carrying the walkable mark of the source and
// not one of its own. Spheres and capsules are replaced by the boxes around them, so the mesh
// keeps a little further from them than their true shape asks.
void addBoxesOf(const NavMeshSource& s, std::vector<Box>& out) {
    const GameObject& o = s.gameObject();
    std::vector<Collider*> colliders = s.includeChildren ? o.getComponentsInChildren<Collider>() : o.getComponents<Collider>();
    // Triggers do not block movement and inactive colliders are not there, so neither may shape
    // the mesh. The filter runs before the test for an empty list, so an object with nothing but
    // triggers counts as one without colliders.
    colliders.erase(std::remove_if(colliders.begin(), colliders.end(),
                                   [](Collider* c) { return c->isTrigger() || !c->isActiveAndEnabled(); }),
                    colliders.end());
    auto add = [&](const Transform& t, glm::vec3 center, glm::vec3 size) {
        Box b;
        b.walkable = s.walkable;
        for (int i = 0; i < 8; ++i) {
            // Corner 5 is binary 101: plus half the size in x, minus half in y, plus half in z.
            const glm::vec3 sign(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
            // Each corner is transformed by itself, so a rotated box stays a tight rotated box and
            // does not grow into an axis-aligned one.
            b.corners[i] = t.transformPoint(center + sign * size);
        }
        out.push_back(b);
    };
    // Without a usable collider the object stands for a unit cube under its own transform, so its
    // scale gives the size of the box.
    if (colliders.empty()) {
        add(o.transform(), glm::vec3(0), glm::vec3(1));
        return;
    }
    for (const Collider* c : colliders) {
        const ColliderShape sh = c->shape();
        glm::vec3 size = sh.size;
        if (sh.kind == ColliderShape::Kind::Sphere) size = glm::vec3(2 * sh.radius);
        if (sh.kind == ColliderShape::Kind::Capsule) {
            size = glm::vec3(2 * sh.radius);
            // The long axis gets the full height, but never less than the diameter. Radius 0.5,
            // height 2 and direction 1 give a box of (1, 2, 1); with height 0.6 it becomes (1, 1,
            // 1).
            size[std::clamp(sh.direction, 0, 2)] = std::max(sh.height, 2 * sh.radius);
        }
        add(c->transform(), sh.center, size);
    }
}

// The twelve triangles of a box, wound so that their normals point out of it (Recast reads the
// slope of a triangle from its winding).
void appendTriangles(const Box& b, std::vector<float>& verts, std::vector<int>& tris, bool skipUndersides) {
    // Each face is a ring of four corners, split below into the triangles (0, 1, 2) and (0, 2, 3)
    // of that ring. The winding in this table need not be right for every box, since the loop
    // corrects it.
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // Indices count from the vertices already in the shared array, so this must be read before the
    // eight corners are appended.
    const int base = int(verts.size() / 3);
    glm::vec3 mid(0);
    for (const glm::vec3& c : b.corners) {
        verts.insert(verts.end(), {c.x, c.y, c.z});
        mid += c / 8.0f;
    }
    for (const auto& f : faces)
        for (int k = 0; k < 2; ++k) {
            int i0 = f[0], i1 = f[1 + k], i2 = f[2 + k];
            const glm::vec3 n = glm::cross(b.corners[i1] - b.corners[i0], b.corners[i2] - b.corners[i0]);
            const glm::vec3 centroid = (b.corners[i0] + b.corners[i1] + b.corners[i2]) / 3.0f;
            // A normal that points toward the middle of the box means the winding is reversed.
            // This happens with a mirroring transform, such as a negative scale, and swapping two
            // corners turns the triangle round.
            const bool inward = glm::dot(n, centroid - mid) < 0;
            if (inward) std::swap(i1, i2);
            // The underside of ground adds nothing but voxels to sort through.
            if (skipUndersides && (inward ? -n.y : n.y) < -0.7f * glm::length(n)) continue;
            tris.insert(tris.end(), {base + i0, base + i1, base + i2});
        }
}

// The outline of a box seen from above (a convex polygon, counter-clockwise) and its height range.
std::vector<float> footprint(const Box& b, float& ymin, float& ymax) {
    std::vector<glm::vec2> p;
    ymin = ymax = b.corners[0].y;
    for (const glm::vec3& c : b.corners) {
        p.emplace_back(c.x, c.z);
        ymin = std::min(ymin, c.y);
        ymax = std::max(ymax, c.y);
    }
    // Sorted by x and then z, the points are ready for the monotone chain below: one pass forward
    // builds one side of the hull and one pass back builds the other.
    std::sort(p.begin(), p.end(), [](auto& a, auto& c) { return a.x < c.x || (a.x == c.x && a.y < c.y); });
    // Positive when the path from o over a to c turns left. The loops drop the middle point on
    // zero as well, which removes points on a straight line and the doubled points that an upright
    // box gives, its top lying over its bottom.
    auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 c) { return (a.x - o.x) * (c.y - o.y) - (a.y - o.y) * (c.x - o.x); };
    std::vector<glm::vec2> hull(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    // The limit t protects the finished first half: the way back may only drop points that it
    // added itself.
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], p[i - 1]) <= 0) --k;
        hull[k++] = p[i - 1];
    }
    // The walk ends on the point it began with, so the last entry is a repeat. An upright box
    // leaves k at 5 and an outline of 4 corners. A box flattened to a line leaves 2, which gather
    // throws away.
    hull.resize(k > 0 ? k - 1 : 0);
    std::vector<float> out;
    for (const glm::vec2& h : hull) out.insert(out.end(), {h.x, 0.0f, h.y});
    return out;
}

// Owns the intermediate results of one tile, so that each early return in buildTile frees whatever
// was allocated up to then. The pointers start as null, which the Recast free functions accept.
struct RecastBuild {
    rcContext ctx{false};
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastBuild() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};


constexpr int kTileCells = 64;   // the mesh is built in square tiles of this many cells a side

// The volume in which ground is made unwalkable. The y of lo and hi holds a world z, and both
// start inside out so that the first corner sets them.
struct Obstacle {
    std::vector<float> polygon;   // the footprint, (x, 0, z) per corner
    float ymin = 0, ymax = 0;
    glm::vec2 lo{1e30f}, hi{-1e30f};
};

// The input shared by all tiles. Vertices take three floats and triangles three indices; areas and
// triBounds run parallel to the triangles, one entry each, and must keep that order because
// buildTile reads them by the same number.
struct Geometry {
    std::vector<Box> boxes;
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    std::vector<std::pair<glm::vec3, glm::vec3>> triBounds;
    std::vector<Obstacle> obstacles;
};

// One tile of the mesh, as Detour data (owned by the caller), or null when it has no ground.
unsigned char* buildTile(const Geometry& g, const rcConfig& cfg, const NavMeshBuildSettings& s, int tx, int ty, int& size) {
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    for (std::size_t t = 0; t < g.triBounds.size(); ++t) {
        const auto& [lo, hi] = g.triBounds[t];
        // Tiles span the full height of the level, so only x and z decide. The tile's bounds
        // include its border, so a triangle near an edge goes into the neighbouring tiles too.
        if (hi.x < cfg.bmin[0] || lo.x > cfg.bmax[0] || hi.z < cfg.bmin[2] || lo.z > cfg.bmax[2]) continue;
        tris.insert(tris.end(), {g.tris[3 * t], g.tris[3 * t + 1], g.tris[3 * t + 2]});
        areas.push_back(g.areas[t]);
    }
    if (tris.empty()) return nullptr;

    RecastBuild r;
    r.hf = rcAllocHeightfield();
    if (!r.hf || !rcCreateHeightfield(&r.ctx, *r.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return nullptr;
    if (!rcRasterizeTriangles(&r.ctx, g.verts.data(), int(g.verts.size() / 3), tris.data(), areas.data(), int(areas.size()),
                              *r.hf, cfg.walkableClimb))
        return nullptr;
    // This filter can turn spans walkable again, such as a low kerb, so it has to run before the
    // headroom filter, which then removes those without enough space above them.
    rcFilterLowHangingWalkableObstacles(&r.ctx, cfg.walkableClimb, *r.hf);
    // No ledge filter: the erosion below already keeps agents off the edges of drops they cannot climb.
    rcFilterWalkableLowHeightSpans(&r.ctx, cfg.walkableHeight, *r.hf);

    r.chf = rcAllocCompactHeightfield();
    if (!r.chf || !rcBuildCompactHeightfield(&r.ctx, cfg.walkableHeight, cfg.walkableClimb, *r.hf, *r.chf)) return nullptr;
    // Rasterising leaves the inside of a box hollow: the ground under an obstacle is cut out by volume.
    for (const Obstacle& o : g.obstacles) {
        if (o.hi.x < cfg.bmin[0] || o.lo.x > cfg.bmax[0] || o.hi.y < cfg.bmin[2] || o.lo.y > cfg.bmax[2]) continue;
        // Must come before the erosion: the cut leaves an edge in the ground, and the erosion then
        // keeps the agent's radius clear of it.
        rcMarkConvexPolyArea(&r.ctx, o.polygon.data(), int(o.polygon.size() / 3), o.ymin, o.ymax, RC_NULL_AREA, *r.chf);
    }
    // Takes the agent's radius off the walkable area at each edge. From here on an agent can be
    // treated as a point, which is why paths may run right along the border of the mesh.
    if (!rcErodeWalkableArea(&r.ctx, cfg.walkableRadius, *r.chf)) return nullptr;
    // Layer partitioning: nearly as tidy as watershed regions for a town of boxes, at a fraction of the cost.
    if (!rcBuildLayerRegions(&r.ctx, *r.chf, cfg.borderSize, cfg.minRegionArea)) return nullptr;
    r.cset = rcAllocContourSet();
    if (!r.cset || !rcBuildContours(&r.ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.cset)) return nullptr;
    // A tile whose ground was all filtered or cut away is a normal result, and the caller leaves
    // its place empty.
    if (r.cset->nconts == 0) return nullptr;
    r.pmesh = rcAllocPolyMesh();
    if (!r.pmesh || !rcBuildPolyMesh(&r.ctx, *r.cset, cfg.maxVertsPerPoly, *r.pmesh)) return nullptr;
    r.dmesh = rcAllocPolyMeshDetail();
    if (!r.dmesh || !rcBuildPolyMeshDetail(&r.ctx, *r.pmesh, *r.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *r.dmesh))
        return nullptr;
    if (r.pmesh->npolys == 0) return nullptr;
    for (int i = 0; i < r.pmesh->npolys; ++i) r.pmesh->flags[i] = r.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    // Recast puts a flat floor one cell above the surface it stood for: lower the mesh by a cell.
    for (int i = 0; i < r.dmesh->nverts; ++i) r.dmesh->verts[3 * i + 1] -= cfg.ch;
    // Polygon vertices are stored as cell counts from bmin, so moving the bounds moves them all.
    // The detail vertices are world positions and had to be lowered one by one above.
    r.pmesh->bmin[1] -= cfg.ch;
    r.pmesh->bmax[1] -= cfg.ch;

    dtNavMeshCreateParams p{};
    p.verts = r.pmesh->verts;
    p.vertCount = r.pmesh->nverts;
    p.polys = r.pmesh->polys;
    p.polyAreas = r.pmesh->areas;
    p.polyFlags = r.pmesh->flags;
    p.polyCount = r.pmesh->npolys;
    p.nvp = r.pmesh->nvp;
    p.detailMeshes = r.dmesh->meshes;
    p.detailVerts = r.dmesh->verts;
    p.detailVertsCount = r.dmesh->nverts;
    p.detailTris = r.dmesh->tris;
    p.detailTriCount = r.dmesh->ntris;
    // Detour takes these in world units, unlike the cell counts of the same names in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    p.tileX = tx;
    p.tileY = ty;
    // The bounds come from the polygon mesh and not from cfg, whose box still includes the border.
    // Neighbouring tiles have to meet exactly at their edges to be linked.
    rcVcopy(p.bmin, r.pmesh->bmin);
    rcVcopy(p.bmax, r.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    // Detour copies the arrays into one block of its own, so the Recast results may be freed on
    // return while the block passes to the caller.
    if (!dtCreateNavMeshData(&p, &data, &size)) return nullptr;
    return data;
}

// The boxes of every source, as triangles for Recast and footprints of the obstacles.
Geometry gather(const std::vector<NavMeshSource*>& sources, const NavMeshBuildSettings& s) {
    Geometry g;
    for (NavMeshSource* src : sources) addBoxesOf(*src, g.boxes);
    for (const Box& b : g.boxes) {
        const std::size_t firstTri = g.tris.size() / 3;
        appendTriangles(b, g.verts, g.tris, b.walkable);
        // New triangles start as unwalkable, and those of a walkable box are then marked where
        // their slope allows it. Triangles of obstacles keep the null area but are still
        // rasterised, so they take up room above the ground.
        g.areas.resize(g.tris.size() / 3, RC_NULL_AREA);
        if (b.walkable)
            rcMarkWalkableTriangles(nullptr, s.agentSlope, g.verts.data(), int(g.verts.size() / 3), g.tris.data() + firstTri * 3,
                                    int(g.tris.size() / 3 - firstTri), g.areas.data() + firstTri);
    }
    for (std::size_t t = 0; t < g.tris.size() / 3; ++t) {
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (int k = 0; k < 3; ++k) {
            const float* v = &g.verts[std::size_t(g.tris[3 * t + std::size_t(k)]) * 3];
            lo = glm::min(lo, glm::vec3(v[0], v[1], v[2]));
            hi = glm::max(hi, glm::vec3(v[0], v[1], v[2]));
        }
        g.triBounds.push_back({lo, hi});
    }
    for (const Box& b : g.boxes) {
        Obstacle o;
        if (b.walkable) continue;
        o.polygon = footprint(b, o.ymin, o.ymax);
        // Reaches below the obstacle by one climb, so that one standing slightly above the floor
        // still cuts it. With its bottom at 0.3 and a climb of 0.4 the volume starts at -0.1 and
        // catches a floor at 0.
        o.ymin -= s.agentClimb;
        for (std::size_t i = 0; i < o.polygon.size(); i += 3) {
            o.lo = glm::min(o.lo, glm::vec2(o.polygon[i], o.polygon[i + 2]));
            o.hi = glm::max(o.hi, glm::vec2(o.polygon[i], o.polygon[i + 2]));
        }
        // Nine floats are three corners, the least that encloses an area. A box with no extent
        // seen from above cuts nothing.
        if (o.polygon.size() >= 9) g.obstacles.push_back(std::move(o));
    }
    return g;
}

// Everything the build reads: the triangles with their areas, the obstacles, the settings that
// shape the mesh, and the version of Detour's tile data.
std::uint64_t cacheKey(const Geometry& g, const NavMeshBuildSettings& s) {
    // A new setting that changes the mesh must be added here, or a file built with its old value
    // would still match. The size of the crowd is left out because it does not touch the mesh, and
    // the wide radius arrives as agentRadius in the settings of the wide build.
    NavMeshCache::Key k;
    k.add(DT_NAVMESH_VERSION);
    k.add(kTileCells);
    for (float f : {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight, s.minRegionArea}) k.add(f);
    k.add(g.verts);
    k.add(g.tris);
    k.add(g.areas);
    for (const Obstacle& o : g.obstacles) {
        k.add(o.polygon);
        k.add(o.ymin);
        k.add(o.ymax);
    }
    return k.value();
}

// The Recast settings of a build over the geometry.
rcConfig configFor(const Geometry& g, const NavMeshBuildSettings& s) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = int(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = int(20.0f / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    cfg.tileSize = kTileCells;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.height = cfg.tileSize + 2 * cfg.borderSize;
    rcCalcBounds(g.verts.data(), int(g.verts.size() / 3), cfg.bmin, cfg.bmax);
    cfg.bmax[1] += s.agentHeight;
    // Heights on the grid come out exact when the grid starts at a multiple of the cell height.
    cfg.bmin[1] = std::floor(cfg.bmin[1] / cfg.ch) * cfg.ch - cfg.ch;
    return cfg;
}

// The tile grid a build lays over the geometry, with its tiles across (tw) and down (th).
NavMeshCache::Grid gridFor(const rcConfig& cfg, int& tw, int& th) {
    int gw = 0, gh = 0;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gw, &gh);
    tw = (gw + kTileCells - 1) / kTileCells, th = (gh + kTileCells - 1) / kTileCells;
    int tileBits = 1;
    while ((1 << tileBits) < tw * th) ++tileBits;
    NavMeshCache::Grid grid;
    rcVcopy(grid.orig, cfg.bmin);
    grid.tileWidth = grid.tileHeight = float(kTileCells) * cfg.cs;
    grid.maxTiles = 1 << tileBits;
    grid.maxPolys = tileBits > 14 ? 0 : 1 << (22 - tileBits);
    return grid;
}

// What a build of the geometry with the settings is made from, as its cache file records it.
NavMeshCache::Recipe recipeFor(const Geometry& g, const NavMeshBuildSettings& s) {
    NavMeshCache::Recipe r;
    r.key = cacheKey(g, s);
    const float settings[8] = {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight, s.minRegionArea,
                               float(kTileCells)};
    std::copy(std::begin(settings), std::end(settings), r.settings);
    r.triangles = std::uint32_t(g.tris.size() / 3);
    r.obstacles = std::uint32_t(g.obstacles.size());
    const rcConfig cfg = configFor(g, s);
    rcVcopy(r.boundsMin, cfg.bmin);
    rcVcopy(r.boundsMax, cfg.bmax);
    int tw = 0, th = 0;
    r.grid = gridFor(cfg, tw, th);
    return r;
}

// The mesh of the geometry, tile by tile, or null when it cannot be made.
dtNavMesh* buildMesh(const Geometry& g, const NavMeshBuildSettings& s) {
    const rcConfig cfg = configFor(g, s);
    int tw = 0, th = 0;
    const NavMeshCache::Grid grid = gridFor(cfg, tw, th);
    if (grid.maxPolys == 0) return nullptr;   // a level this large needs a coarser grain
    const float tileWorld = grid.tileWidth;
    dtNavMeshParams np{};
    grid.toParams(np);
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(&np))) {
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    for (int ty = 0; ty < th; ++ty)
        for (int tx = 0; tx < tw; ++tx) {
            rcConfig tc = cfg;
            tc.bmin[0] = cfg.bmin[0] + float(tx) * tileWorld - float(cfg.borderSize) * cfg.cs;
            tc.bmin[2] = cfg.bmin[2] + float(ty) * tileWorld - float(cfg.borderSize) * cfg.cs;
            tc.bmax[0] = cfg.bmin[0] + float(tx + 1) * tileWorld + float(cfg.borderSize) * cfg.cs;
            tc.bmax[2] = cfg.bmin[2] + float(ty + 1) * tileWorld + float(cfg.borderSize) * cfg.cs;
            int size = 0;
            unsigned char* data = buildTile(g, tc, s, tx, ty, size);
            if (!data) continue;
            if (dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) dtFree(data);
        }
    return mesh;
}

// The narrowest width of a convex outline ((x, 0, z) per corner).
float narrowest(const std::vector<float>& polygon) {
    const std::size_t n = polygon.size() / 3;
    float least = 1e30f;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a(polygon[3 * i], polygon[3 * i + 2]), b(polygon[3 * ((i + 1) % n)], polygon[3 * ((i + 1) % n) + 2]);
        const glm::vec2 along = b - a;
        const float len = glm::length(along);
        if (len <= 0) continue;
        float widest = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const glm::vec2 p(polygon[3 * k], polygon[3 * k + 2]);
            widest = std::max(widest, std::abs(along.x * (p.y - a.y) - along.y * (p.x - a.x)) / len);
        }
        least = std::min(least, widest);
    }
    return least;
}

// A read mesh whose ground covers the middles of the level's obstacles was made from other geometry,
// whatever its file says (another level's mesh under this one's name): agents would walk into walls
// and stand stuck. A build itself leaves ground across a few small obstacles (the triangulation
// bridges small holes), so only more than one in ten counts; obstacles narrower than two cells may
// cut no hole at all and are passed over. "" when the mesh fits the obstacles.
std::string groundInsideObstacles(const dtNavMesh& mesh, const Geometry& g, const NavMeshBuildSettings& s) {
    dtNavMeshQuery* q = dtAllocNavMeshQuery();
    if (!q || dtStatusFailed(q->init(&mesh, 64))) {
        dtFreeNavMeshQuery(q);
        return "cannot be searched";
    }
    dtQueryFilter all;
    int checked = 0, covered = 0;
    glm::vec3 first(0);
    for (const Obstacle& o : g.obstacles) {
        if (narrowest(o.polygon) < 2 * s.cellSize) continue;
        ++checked;
        glm::vec3 middle(0, (o.ymin + o.ymax) / 2, 0);
        for (std::size_t k = 0; k < o.polygon.size(); k += 3)
            middle += glm::vec3(o.polygon[k], 0, o.polygon[k + 2]) * (3.0f / float(o.polygon.size()));
        const glm::vec3 half(0.01f, (o.ymax - o.ymin) / 2, 0.01f);
        dtPolyRef refs[16];
        int count = 0;
        q->queryPolygons(&middle.x, &half.x, &all, refs, &count, 16);
        for (int r = 0; r < count; ++r) {
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            mesh.getTileAndPolyByRefUnsafe(refs[r], &tile, &poly);
            float corners[3 * DT_VERTS_PER_POLYGON];
            for (int v = 0; v < poly->vertCount; ++v) dtVcopy(&corners[3 * v], &tile->verts[3 * poly->verts[v]]);
            if (dtPointInPolygon(&middle.x, corners, poly->vertCount)) {
                if (covered++ == 0) first = middle;
                break;
            }
        }
    }
    dtFreeNavMeshQuery(q);
    if (covered * 10 <= checked) return "";
    return "has ground inside " + std::to_string(covered) + " of the level's " + std::to_string(checked) + " obstacles (the first at " +
           std::to_string(first.x) + ", " + std::to_string(first.z) + ")";
}

} // namespace

// ---------------------------------------------------------------- Impl

void NavMesh::Impl::release() {
    // Indices into the old crowd mean nothing in the next one. With -1 the agents count as
    // unplaced, and start can place them again.
    for (NavMeshAgent* a : agents) a->crowdIndex_ = -1;
    // The crowd and the queries point into their meshes, so they go first. The free functions
    // accept null, which makes this usable after a build that failed halfway and when called
    // twice.
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    dtFreeNavMeshQuery(wideQuery);
    dtFreeNavMesh(wideMesh);
    crowd = nullptr;
    query = nullptr;
    mesh = nullptr;
    wideQuery = nullptr;
    wideMesh = nullptr;
}

// Returns 0 when there is no query or no polygon within the box, and leaves onMesh untouched then.
// Detour reports success even when it finds nothing, so the reference has to be tested as well.
dtPolyRef NavMesh::Impl::nearest(const dtNavMeshQuery* q, const dtQueryFilter& f, const glm::vec3& p, const glm::vec3& halfExtents,
                                 glm::vec3& onMesh) {
    if (!q) return 0;
    dtPolyRef ref = 0;
    float pt[3];
    if (dtStatusFailed(q->findNearestPoly(&p.x, &halfExtents.x, &f, &ref, pt)) || !ref) return 0;
    onMesh = toGlm(pt);
    return ref;
}

dtPolyRef NavMesh::Impl::nearest(const glm::vec3& p, const glm::vec3& halfExtents, glm::vec3& onMesh) const {
    return nearest(query, filter, p, halfExtents, onMesh);
}

// Translates an agent's fields into crowd parameters and forces them into valid ranges. The radius
// may not exceed the maximum with which start set up the crowd.
dtCrowdAgentParams NavMesh::Impl::params(const NavMeshAgent& a) const {
    dtCrowdAgentParams p{};
    p.radius = std::clamp(a.radius, 0.01f, settings.maxAgentRadius);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    if (a.avoidanceQuality > 0) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        // Qualities 1 to 3 pick the slots 0 to 2 that start fills, and larger values count as 3.
        // At 0 or below the agent walks without avoidance but still keeps its separation from
        // others.
        p.obstacleAvoidanceType = (unsigned char)(std::clamp(a.avoidanceQuality, 1, 3) - 1);
    }
    p.separationWeight = 2.0f;
    return p;
}

// Condenses the parameters that depend on an agent's fields into one number, so that applyParams
// can spot a change cheaply. The two ranges follow from the radius and the weight is fixed, so
// they are left out; another parameter taken from the agent has to be added here.
static std::uint64_t paramsKey(const dtCrowdAgentParams& p) {
    const float f[] = {p.radius, p.height, p.maxAcceleration, p.maxSpeed, float(p.updateFlags), float(p.obstacleAvoidanceType)};
    std::uint64_t h = 1469598103934665603ull;
    for (float x : f) {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

// Does nothing without a crowd or for an agent already in it, so add may call it before a mesh
// exists and start makes up for it later.
void NavMesh::Impl::place(NavMeshAgent& a) {
    if (!crowd || a.crowdIndex_ >= 0) return;
    const dtCrowdAgentParams p = params(a);
    const glm::vec3 pos = a.transform().position();
    a.crowdIndex_ = crowd->addAgent(&pos.x, &p);
    if (a.crowdIndex_ < 0) {
        a.world().log().write("NavMeshAgent: the crowd is full, " + a.gameObject().name() + " stays put");
        return;
    }
    a.appliedParams_ = paramsKey(p);
    // Remembers the position of the transform, not the point on the mesh, so that the next frame
    // does not take the difference for a move made by code.
    a.placedAt_ = pos;
    // A new crowd entry has no goal, so a destination set before a rebuild or a jump is asked for
    // again.
    requestMove(a);
}

void NavMesh::Impl::unplace(NavMeshAgent& a) {
    if (crowd && a.crowdIndex_ >= 0) crowd->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
}

// Brings the crowd's goal into line with the agent's state. An agent that is stopped or has no
// path is given zero velocity, and one whose destination lies too far off the mesh loses its path.
void NavMesh::Impl::requestMove(NavMeshAgent& a) {
    if (!crowd || a.crowdIndex_ < 0) return;
    static const float zero[3] = {0, 0, 0};
    if (!a.hasPath_ || a.stopped_) {
        crowd->requestMoveVelocity(a.crowdIndex_, zero);
        return;
    }
    glm::vec3 onMesh;
    const dtPolyRef ref = nearest(a.destination_, kPathHalfExtents, onMesh);
    if (!ref) {
        a.hasPath_ = false;
        crowd->requestMoveVelocity(a.crowdIndex_, zero);
        return;
    }
    // A goal that moves (someone followed) keeps the path found so far while the new one is searched.
    dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
    // Has to be read before requestMoveTarget, which overwrites the target state and clears the
    // replan mark.
    const bool following = ag->targetState == DT_CROWDAGENT_TARGET_VALID || ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH ||
                           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE;
    crowd->requestMoveTarget(a.crowdIndex_, ref, &onMesh.x);
    ag->targetReplan = following;   // what dtCrowd's own (private) replanning request sets
}

// Passes changed fields on to the crowd and returns early when nothing changed. The agent must be
// placed, because its index is used unchecked.
void NavMesh::Impl::applyParams(NavMeshAgent& a) {
    const dtCrowdAgentParams p = params(a);
    const std::uint64_t key = paramsKey(p);
    if (key == a.appliedParams_) return;
    a.appliedParams_ = key;
    crowd->updateAgentParameters(a.crowdIndex_, &p);
}

// ---------------------------------------------------------------- the service

NavMesh::NavMesh(World& world) : world_(world), impl_(std::make_unique<Impl>()) {}

// Agents and sources may outlive the service, so their pointers back to it are cleared.
NavMesh::~NavMesh() {
    for (NavMeshAgent* a : impl_->agents) a->nav_ = nullptr;
    for (NavMeshSource* s : impl_->sources) s->nav_ = nullptr;
}

bool NavMesh::isBuilt() const { return impl_->mesh != nullptr; }
const NavMeshBuildSettings& NavMesh::settings() const { return impl_->settings; }
std::size_t NavMesh::agentCount() const { return impl_->agents.size(); }

std::size_t NavMesh::polygonCount() const {
    if (!impl_->mesh) return 0;
    const dtNavMesh& m = *impl_->mesh;
    std::size_t n = 0;
    // Slots that hold no tile have no header and are skipped.
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header) n += std::size_t(t->header->polyCount);
    return n;
}

void NavMesh::clear() { impl_->release(); }

// The mesh of the geometry for the settings, read back from the data directory when it keeps one
// built from the same inputs, else built (and kept there, in place of the level's earlier one). Null
// when it cannot be made.
static dtNavMesh* meshOf(World& world, const Geometry& g, const NavMeshBuildSettings& s, bool wide, NavMeshCache::Recipe& recipe,
                         bool& cached) {
    recipe = recipeFor(g, s);
    Storage* storage = world.findService<Storage>();
    const bool cacheable = storage && storage->hasDataDir();
    const std::string file = NavMeshCache::fileName(s.name, wide);
    NavMeshCache::MeshPtr read;
    if (cacheable && storage->exists(file)) {
        std::string why;
        if (auto bytes = storage->read(file, &why)) read = NavMeshCache::read(*bytes, recipe, why);
        if (read) why = groundInsideObstacles(*read, g, s);
        if (!why.empty()) {
            read.reset();
            world.log().write("NavMesh: " + storage->pathOf(file).string() + ": " + why + "; the mesh is built anew");
        }
    }
    cached = read != nullptr;
    dtNavMesh* mesh = cached ? read.release() : buildMesh(g, s);
    // A cache that cannot be written costs the next start a build, nothing more.
    if (mesh && cacheable && !cached) storage->write(file, NavMeshCache::write(*mesh, recipe));
    return mesh;
}

// Files this program left in the data directory that nothing reads any more: meshes of the earlier
// naming (one per mesh ever built) and the temporary files of cache writes a kill cut short.
static void sweepCacheFiles(World& world) {
    Storage* storage = world.findService<Storage>();
    if (!storage || !storage->hasDataDir()) return;
    for (const std::string& name : storage->fileNames())
        if (NavMeshCache::isRetiredFileName(name)) storage->remove(name);
    storage->removeStaleTemporaries(&NavMeshCache::isFileName);
}

bool NavMesh::build(const NavMeshBuildSettings& s) {
    impl_->release();
    impl_->settings = s;
    impl_->cached = false;
    const Geometry g = gather(impl_->sources, s);
    if (std::none_of(g.boxes.begin(), g.boxes.end(), [](const Box& b) { return b.walkable; })) return false;
    if (!std::exchange(impl_->swept, true)) sweepCacheFiles(world_);
    impl_->mesh = meshOf(world_, g, s, false, impl_->recipe, impl_->cached);
    if (!impl_->mesh || polygonCount() == 0) {
        impl_->release();
        return false;
    }
    if (s.wideAgentRadius > s.agentRadius) {
        // The same ground kept further from every obstacle: for a vehicle's paths only, no agent walks it.
        NavMeshBuildSettings wide = s;
        wide.agentRadius = s.wideAgentRadius;
        NavMeshCache::Recipe wideRecipe;
        bool wideCached = false;
        impl_->wideMesh = meshOf(world_, g, wide, true, wideRecipe, wideCached);
        impl_->wideQuery = impl_->wideMesh ? dtAllocNavMeshQuery() : nullptr;
        if (impl_->wideQuery && dtStatusFailed(impl_->wideQuery->init(impl_->wideMesh, 4096))) {
            dtFreeNavMeshQuery(impl_->wideQuery);
            impl_->wideQuery = nullptr;
        }
    }
    return start(s);
}

bool NavMesh::hasWideMesh() const { return impl_->wideQuery != nullptr; }

// Makes the query and the crowd for the mesh just built and releases everything if either fails.
// The mesh must be set before the call.
bool NavMesh::start(const NavMeshBuildSettings& s) {
    impl_->query = dtAllocNavMeshQuery();
    impl_->crowd = dtAllocCrowd();
    if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh, 4096)) || !impl_->crowd ||
        !impl_->crowd->init(s.maxAgents, s.maxAgentRadius, impl_->mesh)) {
        impl_->release();
        return false;
    }
    impl_->filter.setIncludeFlags(kWalkFlag);
    impl_->filter.setExcludeFlags(0);
    // The crowd searches with filters of its own, so the walk flag has to be set here too, or
    // agents and path queries could disagree about the ground.
    dtQueryFilter* crowdFilter = impl_->crowd->getEditableFilter(0);
    crowdFilter->setIncludeFlags(kWalkFlag);
    crowdFilter->setExcludeFlags(0);
    // Avoidance qualities 1, 2 and 3: more samples of candidate velocities cost more time.
    dtObstacleAvoidanceParams ap;
    // Starts from Detour's defaults, so the values not set below keep them.
    std::memcpy(&ap, impl_->crowd->getObstacleAvoidanceParams(0), sizeof ap);
    const unsigned char divs[3] = {5, 5, 7}, rings[3] = {2, 2, 2}, depth[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        ap.velBias = 0.5f;
        ap.adaptiveDivs = divs[i];
        ap.adaptiveRings = rings[i];
        ap.adaptiveDepth = depth[i];
        impl_->crowd->setObstacleAvoidanceParams(i, &ap);
    }
    // Comes last, since placing an agent needs the query and the filter to find its destination.
    for (NavMeshAgent* a : impl_->agents) impl_->place(*a);
    return true;
}

bool NavMesh::loadedFromCache() const { return impl_->mesh && impl_->cached; }

std::string NavMesh::toBytes() const { return impl_->mesh ? NavMeshCache::write(*impl_->mesh, impl_->recipe) : std::string(); }

// The path over one mesh's query; false, with an invalid path without corners, when none starts there.
// `reach` widens how far off the mesh the ends may lie.
static bool pathOver(const dtNavMeshQuery* query, const dtQueryFilter& filter, const glm::vec3& from, const glm::vec3& to,
                     NavMeshPath& path, float reach = 0) {
    path.corners.clear();
    path.status = NavMeshPath::Status::Invalid;
    glm::vec3 start, end;
    // The search widens sideways only. A taller box could snap an end to a floor above or below.
    const glm::vec3 extents = kPathHalfExtents + glm::vec3(reach, 0, reach);
    const dtPolyRef startRef = NavMesh::Impl::nearest(query, filter, from, extents, start);
    const dtPolyRef endRef = NavMesh::Impl::nearest(query, filter, to, extents, end);
    if (!startRef || !endRef) return false;
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    const dtStatus st = query->findPath(startRef, endRef, &start.x, &end.x, &filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    // The search stops at the polygon nearest the goal when the goal cannot be reached. The end is
    // then moved onto that polygon, as the corners have to stay within the polygons found.
    const bool partial = polys[npolys - 1] != endRef || dtStatusDetail(st, DT_PARTIAL_RESULT);
    if (partial) query->closestPointOnPoly(polys[npolys - 1], &end.x, &end.x, nullptr);
    float corners[kMaxCorners * 3];
    int ncorners = 0;
    query->findStraightPath(&start.x, &end.x, polys, npolys, corners, nullptr, nullptr, &ncorners, kMaxCorners);
    for (int i = 0; i < ncorners; ++i) path.corners.push_back(toGlm(corners + 3 * i));
    path.status = partial ? NavMeshPath::Status::Partial : NavMeshPath::Status::Complete;
    return !path.corners.empty();
}

bool NavMesh::calculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path, NavPathFor who) const {
    if (who == NavPathFor::Walker || !impl_->wideQuery) return pathOver(impl_->query, impl_->filter, from, to, path);
    // The vehicle's mesh lies further from the buildings: its ends may lie as much further off it.
    const float reach = impl_->settings.wideAgentRadius - impl_->settings.agentRadius;
    NavMeshPath wide;
    if (!pathOver(impl_->wideQuery, impl_->filter, from, to, wide, reach)) return pathOver(impl_->query, impl_->filter, from, to, path);
    if (wide.status == NavMeshPath::Status::Complete) {
        path = std::move(wide);
        return true;
    }
    // The vehicle's mesh ends short of the goal: the last stretch is the walkers'.
    NavMeshPath rest;
    // A path that succeeded has at least one corner, so back is valid here. If the walkers' mesh
    // gives nothing either, the partial wide path is still returned.
    if (!pathOver(impl_->query, impl_->filter, wide.corners.back(), to, rest)) {
        path = std::move(wide);
        return true;
    }
    path.corners = std::move(wide.corners);
    // The first corner of the rest is where the wide path ended, so it is skipped: A, B, C joined
    // with C, D gives A, B, C, D. The status is that of the last stretch, which decides whether
    // the goal is reached.
    path.corners.insert(path.corners.end(), rest.corners.begin() + 1, rest.corners.end());
    path.status = rest.status;
    return true;
}

NavMeshPath NavMesh::calculatePath(const glm::vec3& from, const glm::vec3& to, NavPathFor who) const {
    NavMeshPath p;
    calculatePath(from, to, p, who);
    return p;
}

std::optional<glm::vec3> NavMesh::nearestPoint(const glm::vec3& p, float maxDistance) const {
    glm::vec3 onMesh;
    if (!impl_->nearest(p, glm::vec3(maxDistance), onMesh)) return std::nullopt;
    // The search covers a box whose corners lie about 1.73 times maxDistance away, so the true
    // distance is checked afterwards.
    if (glm::distance(onMesh, p) > maxDistance) return std::nullopt;
    return onMesh;
}

// Runs in three steps whose order matters: take over changed parameters and moves made by code,
// step the crowd, then write positions and rotations back. Stepping first would overwrite a move
// made by code during the frame.
void NavMesh::afterFrameHooks(float dt) {
    dtCrowd* crowd = impl_->crowd;
    if (!crowd || dt <= 0) return;
    for (NavMeshAgent* a : impl_->agents) {
        if (a->crowdIndex_ < 0) continue;
        impl_->applyParams(*a);
        const glm::vec3 p = a->transform().position();
        // An exact comparison works because placedAt_ holds the position last read from this
        // transform.
        if (p == a->placedAt_) continue;
        // Moved by code: a short move slides along the mesh, a long one is a jump.
        dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex_);
        const glm::vec2 d(p.x - ag->npos[0], p.z - ag->npos[2]);
        // Height is ignored. With a radius of 0.5 a move below 1.5 counts as short and keeps the
        // agent's path; beyond that the agent is placed anew.
        if (ag->state == DT_CROWDAGENT_STATE_WALKING && glm::length(d) < 2 * a->radius + 0.5f) {
            ag->corridor.movePosition(&p.x, impl_->query, &impl_->filter);
            dtVcopy(ag->npos, ag->corridor.getPos());
            // The walls gathered around the old position no longer fit, so the crowd has to
            // collect them again.
            ag->boundary.reset();
        } else {
            impl_->unplace(*a);
            impl_->place(*a);
        }
        a->placedAt_ = p;
    }
    crowd->update(dt, nullptr);
    for (NavMeshAgent* a : impl_->agents) {
        if (a->crowdIndex_ < 0) continue;
        dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex_);
        if (ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
        if (a->hasPath_ && !a->stopped_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
            a->remainingDistance() <= std::max(a->stoppingDistance, 0.1f)) {
            // Arrived: halt here rather than creep on toward the exact point.
            a->hasPath_ = false;
            // Clearing the goal alone would let the agent coast, so its velocities are zeroed too.
            // This happens before the velocity is read below, so an agent that has arrived does
            // not turn any more.
            crowd->resetMoveTarget(a->crowdIndex_);
            dtVset(ag->vel, 0, 0, 0);
            dtVset(ag->dvel, 0, 0, 0);
            dtVset(ag->nvel, 0, 0, 0);
        }
        Transform& t = a->transform();
        const glm::vec3 np = toGlm(ag->npos);
        if (np != a->placedAt_) {
            t.setPosition(np);
            // Read back and not taken from np, because the value may change slightly on its way
            // through the transform and would then look like a move made by code.
            a->placedAt_ = t.position();
        }
        const glm::vec3 v(ag->vel[0], 0, ag->vel[2]);
        // Below this speed the direction is mostly noise, so the agent keeps its heading. The
        // vertical part was dropped above, which keeps it upright on slopes.
        if (a->updateRotation && glm::length(v) > 0.05f) {
            const glm::quat want = Transform::lookRotation(glm::normalize(v));
            const glm::quat now = t.rotation();
            // A quaternion and its negative are the same rotation, so the sign is dropped to
            // measure the shorter turn. The limit of 1 keeps rounding errors out of the range
            // where acos fails.
            const float cosHalf = std::min(1.0f, std::abs(glm::dot(now, want)));
            const float angle = glm::degrees(2.0f * std::acos(cosHalf));
            const float turn = a->angularSpeed * dt;
            // Turns at most angularSpeed degrees per second. At 120 and a step of 0.02 the limit
            // is 2.4 degrees, so a turn of 24 covers a tenth of the way. Tiny angles jump to the
            // target, which avoids dividing by almost zero.
            t.setRotation(angle <= turn || angle < 1e-3f ? want : glm::slerp(now, want, turn / angle));
        }
    }
}

void NavMesh::sceneUnloading() { impl_->release(); }

void NavMesh::add(NavMeshAgent& a) {
    // An agent that already belongs to a service is ignored, so it cannot be listed twice.
    if (a.nav_) return;
    a.nav_ = this;
    impl_->agents.push_back(&a);
    impl_->place(a);
}

void NavMesh::remove(NavMeshAgent& a) {
    // Taken out of the crowd first, which frees its slot for another agent.
    impl_->unplace(a);
    auto& v = impl_->agents;
    v.erase(std::remove(v.begin(), v.end(), &a), v.end());
    a.nav_ = nullptr;
}

void NavMesh::add(NavMeshSource& s) {
    if (s.nav_) return;
    s.nav_ = this;
    // The pointer is not owned; the source has to be removed before it is destroyed. The mesh does
    // not change until the next build.
    impl_->sources.push_back(&s);
}

void NavMesh::remove(NavMeshSource& s) {
    auto& v = impl_->sources;
    v.erase(std::remove(v.begin(), v.end(), &s), v.end());
    s.nav_ = nullptr;
}

} // namespace eng
