#pragma once
// The navigation mesh as bytes, as the data directory keeps it. Only the navigation sources include
// this file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <DetourNavMesh.h>

namespace eng {

// A level whose walkable geometry and build settings are unchanged gets the same mesh every time;
// building it is most of a level's start, reading it back is a copy. The cache is keyed by a hash of
// everything the build reads, so other level data (--content) never meets a stale mesh.
//
// The bytes: "GCNM", the format version, the key, Detour's mesh parameters, the tiles (each its size
// and Detour's own tile data), and an FNV-1a hash of all that. Bytes that are not such a mesh for the
// key asked for (another key, another version, cut short, damaged) read as nothing.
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

    static std::string fileName(std::uint64_t key);   // "navmesh-0123456789abcdef.cache"
    static bool isFileName(std::string_view name);
    // Marks a file just read as just used, so that it is among the last to go.
    static void touch(const std::filesystem::path& file);
    // Removes the mesh files of `dir` beyond the `keep` used last (regular files only; nothing else
    // in the folder is touched).
    static void keepLatest(const std::filesystem::path& dir, std::size_t keep);
    static std::string write(const dtNavMesh& mesh, std::uint64_t key);
    // A new mesh (the caller frees it with dtFreeNavMesh), or null.
    static dtNavMesh* read(std::string_view bytes, std::uint64_t key);
};

} // namespace eng
