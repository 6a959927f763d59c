#include "engine/navigation/NavMeshCache.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include <DetourAlloc.h>
#include <DetourCommon.h>

namespace eng {

namespace {

constexpr char kMagic[4] = {'G', 'C', 'N', 'M'};
// Grows with any change to the bytes or to what the build makes of the same inputs.
constexpr std::uint32_t kFormatVersion = 1;

std::uint64_t fnv(std::string_view bytes) {
    NavMeshCache::Key k;
    k.add(bytes.data(), bytes.size());
    return k.value();
}

template <class T> void put(std::string& out, const T& value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); }

// Reads the bytes in order; once anything is missing every further read fails too.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <class T> bool get(T& value) { return take(&value, sizeof value); }
    bool take(void* out, std::size_t size) {
        if (size > bytes_.size() - at_) return false;
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
        return true;
    }
    std::size_t left() const { return bytes_.size() - at_; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// The size Detour's tile layout gives for the counts in its header: data of any other size is not
// a tile Detour wrote, and handing it over would let Detour read past its end.
bool sizeMatchesHeader(const unsigned char* data, std::size_t size) {
    if (size < sizeof(dtMeshHeader)) return false;
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
    const int counts[] = {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount, h.detailTriCount,
                          h.bvNodeCount, h.offMeshConCount};
    for (int c : counts)
        if (c < 0 || c > (1 << 20)) return false;
    const std::size_t expected =
        std::size_t(dtAlign4(sizeof(dtMeshHeader))) + std::size_t(dtAlign4(int(sizeof(float)) * 3 * h.vertCount)) +
        std::size_t(dtAlign4(int(sizeof(dtPoly)) * h.polyCount)) + std::size_t(dtAlign4(int(sizeof(dtLink)) * h.maxLinkCount)) +
        std::size_t(dtAlign4(int(sizeof(dtPolyDetail)) * h.detailMeshCount)) +
        std::size_t(dtAlign4(int(sizeof(float)) * 3 * h.detailVertCount)) + std::size_t(dtAlign4(4 * h.detailTriCount)) +
        std::size_t(dtAlign4(int(sizeof(dtBVNode)) * h.bvNodeCount)) +
        std::size_t(dtAlign4(int(sizeof(dtOffMeshConnection)) * h.offMeshConCount));
    return expected == size;
}

struct MeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};

} // namespace

void NavMeshCache::Key::add(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 1099511628211ull;
}

std::string NavMeshCache::fileName(std::uint64_t key) {
    char name[40];
    std::snprintf(name, sizeof name, "navmesh-%016llx.cache", static_cast<unsigned long long>(key));
    return name;
}

std::string NavMeshCache::write(const dtNavMesh& mesh, std::uint64_t key) {
    std::string out(kMagic, sizeof kMagic);
    put(out, kFormatVersion);
    put(out, key);
    put(out, *mesh.getParams());
    std::uint32_t tiles = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* t = mesh.getTile(i); t && t->header) ++tiles;
    put(out, tiles);
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh.getTile(i);
        if (!t || !t->header) continue;
        put(out, std::uint32_t(t->dataSize));
        out.append(reinterpret_cast<const char*>(t->data), std::size_t(t->dataSize));
    }
    put(out, fnv(out));
    return out;
}

bool NavMeshCache::isFileName(std::string_view name) {
    constexpr std::string_view head = "navmesh-", tail = ".cache";
    return name.size() == head.size() + 16 + tail.size() && name.substr(0, head.size()) == head &&
           name.substr(name.size() - tail.size()) == tail &&
           name.substr(head.size(), 16).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void NavMeshCache::touch(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec)))
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);
}

void NavMeshCache::keepLatest(const std::filesystem::path& dir, std::size_t keep) {
    struct Kept {
        std::filesystem::file_time_type used;
        std::filesystem::path path;
    };
    std::vector<Kept> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!isFileName(it->path().filename().string()) || !it->is_regular_file(fileEc) || it->is_symlink(fileEc)) continue;
        const auto used = it->last_write_time(fileEc);
        if (!fileEc) files.push_back({used, it->path()});
    }
    if (files.size() <= keep) return;
    std::sort(files.begin(), files.end(), [](const Kept& a, const Kept& b) { return a.used != b.used ? a.used > b.used : a.path < b.path; });
    for (std::size_t i = keep; i < files.size(); ++i) std::filesystem::remove(files[i].path, ec);
}

dtNavMesh* NavMeshCache::read(std::string_view bytes, std::uint64_t key) {
    std::uint64_t sum = 0;
    if (bytes.size() < sizeof sum) return nullptr;
    std::memcpy(&sum, bytes.data() + bytes.size() - sizeof sum, sizeof sum);
    const std::string_view body = bytes.substr(0, bytes.size() - sizeof sum);
    if (fnv(body) != sum) return nullptr;

    Reader in(body);
    char magic[4];
    std::uint32_t version = 0, tiles = 0;
    std::uint64_t storedKey = 0;
    dtNavMeshParams params;
    if (!in.take(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) return nullptr;
    if (!in.get(version) || version != kFormatVersion || !in.get(storedKey) || storedKey != key) return nullptr;
    if (!in.get(params) || !in.get(tiles)) return nullptr;
    // What a build makes: at most 2^14 tiles sharing 2^22 polygon numbers, of a positive size.
    if (params.maxTiles <= 0 || params.maxTiles > (1 << 14) || params.maxPolys <= 0 || params.maxPolys > (1 << 22) ||
        tiles > std::uint32_t(params.maxTiles) || !(params.tileWidth > 0) || !(params.tileHeight > 0))
        return nullptr;
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) return nullptr;
    for (std::uint32_t i = 0; i < tiles; ++i) {
        std::uint32_t size = 0;
        if (!in.get(size) || size > in.left()) return nullptr;
        auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        if (!data) return nullptr;
        if (!in.take(data, size) || !sizeMatchesHeader(data, size) ||
            dtStatusFailed(mesh->addTile(data, int(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            return nullptr;
        }
    }
    if (in.left() != 0) return nullptr;
    return mesh.release();
}

} // namespace eng
