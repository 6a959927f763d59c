#pragma once
// The navigation mesh as bytes, as the data directory keeps it. Detour's types stay behind the
// declaration below, so that the fuzz target and the tests can read and write such files too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class dtNavMesh;
struct dtNavMeshParams;

namespace eng {

// A level whose walkable geometry and build settings are unchanged gets the same mesh every time;
// building it is most of a level's start, reading it back is a copy.
//
// One file per level and kind of mesh (walkers', wide vehicles'), named after the level: obstacles
// scattered at random make another mesh on nearly every load, and a file per mesh would pile up in
// the data directory for ever. The file records what its mesh was built for (the recipe); a file
// made for other inputs is built over and replaced.
//
// The bytes: "GCNM", the format version, the recipe, the tiles (each its size and Detour's own tile
// data), and an FNV-1a hash of all that. A mesh is handed to Detour only when its file is whole, was
// made for the recipe asked for, and every tile holds what a build makes: indices in range, finite
// coordinates inside the tile, counts as the build lays them out. Anything else reads as nothing,
// with the reason.
class NavMeshCache {
public:
    // FNV-1a, 64 bits, over the inputs of a build, fed in order.
    class Key {
    public:
        void add(const void* data, std::size_t size);
        template <class T> void add(const std::vector<T>& v) { add(v.data(), v.size() * sizeof(T)); }
        template <class T> void add(const T& value) { add(&value, sizeof value); }
        std::uint64_t value() const { return hash_; }

    private:
        std::uint64_t hash_ = 1469598103934665603ull;
    };

    // The tile grid a build lays over the geometry, as Detour's mesh parameters.
    struct Grid {
        float orig[3] = {0, 0, 0};
        float tileWidth = 0, tileHeight = 0;
        std::int32_t maxTiles = 0, maxPolys = 0;
        bool operator==(const Grid&) const = default;   // a NaN anywhere equals nothing
        void toParams(dtNavMeshParams& params) const;
    };
    // What a mesh was built from.
    struct Recipe {
        std::uint64_t key = 0;   // a hash of everything the build reads
        // Agent radius, height, climb and slope, cell size and height, the least region area, the
        // tile's cells a side.
        float settings[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        std::uint32_t triangles = 0, obstacles = 0;
        float boundsMin[3] = {0, 0, 0}, boundsMax[3] = {0, 0, 0};   // of the geometry
        Grid grid;
    };
    struct MeshDeleter {
        void operator()(dtNavMesh* m) const;
    };
    using MeshPtr = std::unique_ptr<dtNavMesh, MeshDeleter>;

    // "navmesh-Level1.walk.cache", "navmesh-Level1.wide.cache": the level's name with anything but
    // letters, digits, '-' and '_' as '_'.
    static std::string fileName(std::string_view level, bool wide);
    // Files of the earlier naming, one per mesh ever built ("navmesh-0123456789abcdef.cache").
    static bool isRetiredFileName(std::string_view name);
    static bool isFileName(std::string_view name);   // either naming

    static std::string write(const dtNavMesh& mesh, const Recipe& recipe);
    // The mesh of bytes written for `expected`, or null with the reason in `why`.
    static MeshPtr read(std::string_view bytes, const Recipe& expected, std::string& why);
    // The recipe a whole file records, whatever it holds besides.
    static std::optional<Recipe> recipeOf(std::string_view bytes);
};

} // namespace eng
