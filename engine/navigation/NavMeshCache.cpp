/*
 * Turns a Detour mesh into one string of bytes and back, and makes and recognises the names of the
 * files for it. write() lays down magic, version, recipe, tile count, each tile's size and data,
 * and last a checksum; read() checks the two ends first and then walks the rest in the same order.
 * The recipe ties the bytes to the inputs they were built from, so a mesh of other inputs is
 * refused. TileCheck then examines each tile before Detour gets it, as a checksum says nothing
 * about whether counts and indices make sense. A refusal gives a null mesh and a reason in `why`.
 */
#include "engine/navigation/NavMeshCache.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>

namespace eng {

void NavMeshCache::Grid::toParams(dtNavMeshParams& params) const {
    dtVcopy(params.orig, orig);
    params.tileWidth = tileWidth;
    params.tileHeight = tileHeight;
    params.maxTiles = maxTiles;
    params.maxPolys = maxPolys;
}

namespace {

constexpr char kMagic[4] = {'G', 'C', 'N', 'M'};
// Grows with any change to the bytes or to what the build makes of the same inputs.
constexpr std::uint32_t kFormatVersion = 2;
// The largest counts a build makes: 2^14 tiles sharing 2^22 polygon numbers.
constexpr int kMaxTiles = 1 << 14;
constexpr int kMaxPolys = 1 << 22;

// A fresh Key over the bytes, so the checksum is the same hash that Key computes.
std::uint64_t fnv(std::string_view bytes) {
    NavMeshCache::Key k;
    k.add(bytes.data(), bytes.size());
    return k.value();
}

// Copies the value's bytes as they lie in memory, so T must be a plain type without padding, and a
// file reads back only where sizes and byte order are the same.
template <class T> void put(std::string& out, const T& value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); }
// No length is written: the reader has to ask for an array of the same N.
template <class T, std::size_t N> void put(std::string& out, const T (&values)[N]) {
    for (const T& v : values) put(out, v);
}

// Reads the bytes in order; once anything is missing every further read fails too.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <class T> bool get(T& value) { return take(&value, sizeof value); }
    template <class T, std::size_t N> bool get(T (&values)[N]) { return take(values, sizeof values); }
    bool take(void* out, std::size_t size) {
        // Subtracting is the form that cannot wrap, since at_ never passes the end; at_ + size
        // could wrap for a huge size.
        if (size > bytes_.size() - at_) return false;
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
        return true;
    }
    std::size_t left() const { return bytes_.size() - at_; }

private:
    // Borrowed: the bytes must outlive the reader.
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// Field by field: the structs' padding would put stray bytes into the file.
void putRecipe(std::string& out, const NavMeshCache::Recipe& r) {
    put(out, r.key);
    put(out, r.settings);
    put(out, r.triangles);
    put(out, r.obstacles);
    put(out, r.boundsMin);
    put(out, r.boundsMax);
    put(out, r.grid.orig);
    put(out, r.grid.tileWidth);
    put(out, r.grid.tileHeight);
    put(out, r.grid.maxTiles);
    put(out, r.grid.maxPolys);
}

// The order must stay that of putRecipe, since nothing in the bytes marks where a field begins.
// The chain stops at the first read that fails, so after false `r` may be half filled.
bool getRecipe(Reader& in, NavMeshCache::Recipe& r) {
    return in.get(r.key) && in.get(r.settings) && in.get(r.triangles) && in.get(r.obstacles) && in.get(r.boundsMin) &&
           in.get(r.boundsMax) && in.get(r.grid.orig) && in.get(r.grid.tileWidth) && in.get(r.grid.tileHeight) &&
           in.get(r.grid.maxTiles) && in.get(r.grid.maxPolys);
}

// The body of a whole file of this format (the checksum holds, the magic and version are ours).
std::optional<std::string_view> bodyOf(std::string_view bytes, std::string& why) {
    std::uint64_t sum = 0;
    // 4 bytes of magic, 4 of version and 8 of checksum: below 16 the reads at the two ends would
    // leave the view.
    if (bytes.size() < sizeof kMagic + sizeof kFormatVersion + sizeof sum) {
        why = "cut short";
        return std::nullopt;
    }
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        why = "not a navigation mesh file";
        return std::nullopt;
    }
    std::uint32_t version = 0;
    std::memcpy(&version, bytes.data() + sizeof kMagic, sizeof version);
    // Tested before the checksum, so a file of another format is reported as that and not as
    // damaged.
    if (version != kFormatVersion) {
        why = "format " + std::to_string(version) + ", not " + std::to_string(kFormatVersion);
        return std::nullopt;
    }
    std::memcpy(&sum, bytes.data() + bytes.size() - sizeof sum, sizeof sum);
    // The sum covers the magic and version too, as in write(); the caller gets what follows them,
    // from byte 8 up to the sum.
    const std::string_view body = bytes.substr(0, bytes.size() - sizeof sum);
    if (fnv(body) != sum) {
        why = "damaged (the checksum does not match)";
        return std::nullopt;
    }
    return body.substr(sizeof kMagic + sizeof kFormatVersion);
}

bool finite(const float* v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Gives "" when the recipes agree. Settings come first so that the reason can name them; the key
// is compared last, as it can differ where the counts and bounds are equal.
std::string recipeMismatch(const NavMeshCache::Recipe& got, const NavMeshCache::Recipe& want) {
    if (std::memcmp(got.settings, want.settings, sizeof got.settings) != 0) return "made with other build settings";
    if (got.triangles != want.triangles || got.obstacles != want.obstacles ||
        std::memcmp(got.boundsMin, want.boundsMin, sizeof got.boundsMin) != 0 ||
        std::memcmp(got.boundsMax, want.boundsMax, sizeof got.boundsMax) != 0 || got.key != want.key)
        return "made for other geometry";
    // Geometry and settings give the grid: any other grid (a NaN origin, a tile of another size) is no build's.
    if (!(got.grid == want.grid)) return "its tile grid is not the one its geometry gives";
    return "";
}

// What is wrong with one tile's data as handed to Detour ("" when nothing is): Detour trusts every
// count and index in it, so anything a build does not make would have it read or write out of bounds.
class TileCheck {
public:
    TileCheck(const unsigned char* data, std::size_t size, const NavMeshCache::Grid& grid) : data_(data), size_(size), grid_(grid) {}

    // The order matters: counts() proves that the sections fill the data exactly, which lay()
    // relies on for its pointers, and polygons() proves the corner counts that details() uses. The
    // first problem found is the answer.
    std::string problem() {
        if (size_ < sizeof(dtMeshHeader)) return "shorter than a tile header";
        // Copied out, so the later checks read the header from h_ and not through a cast pointer.
        std::memcpy(&h_, data_, sizeof h_);
        if (h_.magic != DT_NAVMESH_MAGIC || h_.version != DT_NAVMESH_VERSION) return "not Detour's tile data of this version";
        if (std::string p = counts(); !p.empty()) return p;
        if (std::string p = place(); !p.empty()) return p;
        lay();
        if (std::string p = polygons(); !p.empty()) return p;
        if (std::string p = details(); !p.empty()) return p;
        return bvTree();
    }

private:
    std::string counts() const {
        const int all[] = {h_.vertCount, h_.polyCount, h_.maxLinkCount, h_.detailMeshCount, h_.detailVertCount, h_.detailTriCount,
                           h_.bvNodeCount, h_.offMeshConCount};
        // The upper limit also keeps the int products below from overflowing: 2^20 polygons of 32
        // bytes make 2^25, far inside an int.
        for (int c : all)
            if (c < 0 || c > (1 << 20)) return "a count out of range";
        if (h_.polyCount < 1 || h_.vertCount < 3 || h_.maxLinkCount < 1) return "no polygons, vertices or links";
        // A build makes no off-mesh connections and one detail mesh per polygon.
        if (h_.offMeshConCount != 0 || h_.offMeshBase != h_.polyCount || h_.detailMeshCount != h_.polyCount)
            return "counts no build makes";
        // Detour packs the polygon's number into its references, in as many bits as the grid's
        // maxPolys calls for.
        if (h_.polyCount > grid_.maxPolys) return "more polygons than a tile may number";
        // Each section is rounded up to 4 bytes, as Detour lays them out. The sum must equal the
        // size and not merely fit in it, so no section runs past the end and no byte is left over.
        const std::size_t expected =
            std::size_t(dtAlign4(sizeof(dtMeshHeader))) + std::size_t(dtAlign4(int(sizeof(float)) * 3 * h_.vertCount)) +
            std::size_t(dtAlign4(int(sizeof(dtPoly)) * h_.polyCount)) + std::size_t(dtAlign4(int(sizeof(dtLink)) * h_.maxLinkCount)) +
            std::size_t(dtAlign4(int(sizeof(dtPolyDetail)) * h_.detailMeshCount)) +
            std::size_t(dtAlign4(int(sizeof(float)) * 3 * h_.detailVertCount)) + std::size_t(dtAlign4(4 * h_.detailTriCount)) +
            std::size_t(dtAlign4(int(sizeof(dtBVNode)) * h_.bvNodeCount)) +
            std::size_t(dtAlign4(int(sizeof(dtOffMeshConnection)) * h_.offMeshConCount));
        if (expected != size_) return "its size is not the one its counts give";
        return "";
    }

    // The tile lies in its cell of the grid, finite and the right way round.
    std::string place() const {
        // Comes first because comparisons with NaN are false: the test for inside-out bounds would
        // let one through.
        if (!finite(h_.bmin, 3) || !finite(h_.bmax, 3) || !std::isfinite(h_.walkableHeight) || !std::isfinite(h_.walkableRadius) ||
            !std::isfinite(h_.walkableClimb) || !std::isfinite(h_.bvQuantFactor))
            return "a coordinate that is not a number";
        if (h_.bmin[0] > h_.bmax[0] || h_.bmin[1] > h_.bmax[1] || h_.bmin[2] > h_.bmax[2]) return "bounds inside out";
        if (h_.layer != 0 || h_.x < 0 || h_.y < 0 || h_.x >= kMaxTiles || h_.y >= kMaxTiles) return "a place outside the tile grid";
        // The centre is tested, so an edge that is off by rounding does no harm. With the origin
        // at 0 and tiles 32 wide, x = 2 wants a centre from 64 to 96. Detour's tile y runs along
        // the world's z.
        const float cx = (h_.bmin[0] + h_.bmax[0]) / 2, cz = (h_.bmin[2] + h_.bmax[2]) / 2;
        const float x0 = grid_.orig[0] + float(h_.x) * grid_.tileWidth, z0 = grid_.orig[2] + float(h_.y) * grid_.tileHeight;
        if (!(cx >= x0 && cx <= x0 + grid_.tileWidth && cz >= z0 && cz <= z0 + grid_.tileHeight)) return "it lies outside its cell of the grid";
        // The scale turns a search box into the nodes' whole-number units, so it matters only when
        // there are nodes.
        if (h_.bvNodeCount > 0 && !(h_.bvQuantFactor > 0)) return "a bounding-volume scale that is not above 0";
        return "";
    }

    // The sections in Detour's order, as Detour lays them out.
    void lay() {
        const unsigned char* p = data_ + dtAlign4(sizeof(dtMeshHeader));
        // Gives the start of the current section and moves p past it. Each section needs its call,
        // in order, even where the result is dropped as for the links, or the later pointers would
        // all be off.
        auto next = [&](std::size_t bytes) {
            const unsigned char* at = p;
            p += dtAlign4(int(bytes));
            return at;
        };
        verts_ = reinterpret_cast<const float*>(next(sizeof(float) * 3 * std::size_t(h_.vertCount)));
        polys_ = reinterpret_cast<const dtPoly*>(next(sizeof(dtPoly) * std::size_t(h_.polyCount)));
        next(sizeof(dtLink) * std::size_t(h_.maxLinkCount));   // Detour links the polygons anew as it adds the tile
        detail_ = reinterpret_cast<const dtPolyDetail*>(next(sizeof(dtPolyDetail) * std::size_t(h_.detailMeshCount)));
        detailVerts_ = reinterpret_cast<const float*>(next(sizeof(float) * 3 * std::size_t(h_.detailVertCount)));
        detailTris_ = next(4 * std::size_t(h_.detailTriCount));
        bvNodes_ = reinterpret_cast<const dtBVNode*>(next(sizeof(dtBVNode) * std::size_t(h_.bvNodeCount)));
    }

    // On a tile 32 wide whose x bounds are 0 to 30, an x from -32 to 62 passes. The same slack
    // serves for height.
    bool inside(const float* v) const {
        // A build's vertices lie in the tile's bounds; a tile's width of slack leaves room for rounding.
        const float slack = grid_.tileWidth;
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(v[k]) || v[k] < h_.bmin[k] - slack || v[k] > h_.bmax[k] + slack) return false;
        return true;
    }

    std::string polygons() const {
        for (int i = 0; i < h_.vertCount; ++i)
            if (!inside(verts_ + 3 * i)) return "vertex " + std::to_string(i) + " lies outside the tile";
        for (int i = 0; i < h_.polyCount; ++i) {
            const dtPoly& p = polys_[i];
            const std::string which = "polygon " + std::to_string(i);
            if (p.getType() != DT_POLYTYPE_GROUND) return which + " is not ground";
            // Keeps the loop below within verts and neis, which hold DT_VERTS_PER_POLYGON entries
            // each.
            if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON) return which + " has " + std::to_string(p.vertCount) + " corners";
            for (int j = 0; j < p.vertCount; ++j) {
                if (p.verts[j] >= h_.vertCount) return which + " names vertex " + std::to_string(p.verts[j]) + " of " + std::to_string(h_.vertCount);
                // In a tile of 10 polygons, 10 means the polygon at index 9 and 11 is refused.
                // With the DT_EXT_LINK bit, 0x8003 is side 3 and passes, while 0x8103 has a stray
                // bit and fails.
                const unsigned short n = p.neis[j];
                // A neighbour is none (0), another polygon of the tile (its index + 1), or a side of the tile.
                if ((n & DT_EXT_LINK) ? (n & 0xff) > 7 || (n & 0x7f00) != 0 : n > h_.polyCount)
                    return which + " names neighbour " + std::to_string(n);
            }
        }
        return "";
    }

    std::string details() const {
        for (int i = 0; i < h_.detailVertCount; ++i)
            if (!inside(detailVerts_ + 3 * i)) return "detail vertex " + std::to_string(i) + " lies outside the tile";
        for (int i = 0; i < h_.polyCount; ++i) {
            // Indexing detail_ by polygon is sound because counts() asks for as many detail meshes
            // as polygons.
            const dtPolyDetail& d = detail_[i];
            const std::string which = "the detail of polygon " + std::to_string(i);
            // Widened before adding, so that a huge base cannot wrap round to a small sum.
            if (std::size_t(d.vertBase) + d.vertCount > std::size_t(h_.detailVertCount) ||
                std::size_t(d.triBase) + d.triCount > std::size_t(h_.detailTriCount) || d.triCount == 0)
                return which + " runs past the detail data";
            // A triangle's corner is one of the polygon's own, then one of its detail vertices.
            const int corners = polys_[i].vertCount + d.vertCount;
            // With 4 corners and 2 detail vertices, 0 to 5 are valid and 6 is refused. Each
            // triangle takes 4 bytes, and the fourth holds edge flags, not a corner, so k stops at
            // 2.
            for (unsigned t = 0; t < d.triCount; ++t)
                for (int k = 0; k < 3; ++k)
                    if (detailTris_[4 * (std::size_t(d.triBase) + t) + std::size_t(k)] >= corners)
                        return which + " names a corner it does not have";
        }
        return "";
    }

    // Leaves name a polygon; an escape skips forward within the tree.
    std::string bvTree() const {
        for (int i = 0; i < h_.bvNodeCount; ++i) {
            // Detour steps on by -n at an escape, at most to one past the last node: in a tree of
            // 7, node 4 may hold -3 but not -4. INT32_MIN is caught first, since negating it
            // overflows.
            const int n = bvNodes_[i].i;
            if (n >= 0 ? n >= h_.polyCount : n == INT32_MIN || -n > h_.bvNodeCount - i)
                return "bounding-volume node " + std::to_string(i) + " points outside the tile";
        }
        return "";
    }

    // Borrowed, like the grid: both must outlive the check, which read() makes and drops within
    // one statement.
    const unsigned char* data_;
    std::size_t size_;
    const NavMeshCache::Grid& grid_;
    dtMeshHeader h_{};
    // This and the pointers below are null until lay() has run, and point into data_.
    const float* verts_ = nullptr;
    const dtPoly* polys_ = nullptr;
    const dtPolyDetail* detail_ = nullptr;
    const float* detailVerts_ = nullptr;
    const unsigned char* detailTris_ = nullptr;
    const dtBVNode* bvNodes_ = nullptr;
};

// The bytes come from dtAlloc, so they must go back through dtFree and not delete.
struct TileDataDeleter {
    void operator()(unsigned char* p) const { dtFree(p); }
};

bool isKeyChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

} // namespace

void NavMeshCache::MeshDeleter::operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }

// FNV-1a: a byte is xored in, then the product wraps at 64 bits as meant. Only the sequence of
// bytes counts, not how it is split: adding "ab" and then "c" gives the same as "abc".
void NavMeshCache::Key::add(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 1099511628211ull;
}

// Level "old town/3" gives "navmesh-old_town_3.walk.cache". Levels that differ only in replaced
// characters, or past the 64th, share a name; the recipe then tells their meshes apart.
std::string NavMeshCache::fileName(std::string_view level, bool wide) {
    std::string name = "navmesh-";
    for (char c : level.substr(0, 64))
        name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ? c : '_';
    // isFileName refuses an empty level part, so a nameless level still gets one character.
    if (level.empty()) name += "_";
    return name + (wide ? ".wide.cache" : ".walk.cache");
}

bool NavMeshCache::isRetiredFileName(std::string_view name) {
    constexpr std::string_view head = "navmesh-", tail = ".cache";
    // 8 + 16 + 6 = 30 characters, as in "navmesh-0123456789abcdef.cache". With the length settled
    // first, the middle is exactly the 16 that must be lower-case hex digits.
    if (name.size() != head.size() + 16 + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) return false;
    for (char c : name.substr(head.size(), 16))
        if (!isKeyChar(c)) return false;
    return true;
}

bool NavMeshCache::isFileName(std::string_view name) {
    if (isRetiredFileName(name)) return true;
    if (!name.starts_with("navmesh-") || !(name.ends_with(".walk.cache") || name.ends_with(".wide.cache"))) return false;
    // 8 is the length of the head and 11 that of either ending. The head has no dot, so the two
    // cannot overlap and the subtraction cannot wrap.
    const std::string_view level = name.substr(8, name.size() - 8 - 11);
    // Making the name again refuses a level part that fileName would not give, such as one with a
    // space or more than 64 characters.
    return !level.empty() && fileName(level, name.ends_with(".wide.cache")) == name;
}

std::string NavMeshCache::write(const dtNavMesh& mesh, const Recipe& recipe) {
    std::string out(kMagic, sizeof kMagic);
    put(out, kFormatVersion);
    putRecipe(out, recipe);
    // The count stands before the tiles, so the slots are walked twice. Both loops must skip empty
    // slots by the same test, or read() would expect the wrong number.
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
    // The hash is taken before put appends it, so it covers all that stands before it, as bodyOf
    // expects.
    put(out, fnv(out));
    return out;
}

// Tells what a file was made from without building its mesh: the tiles are not examined, though
// the checksum still runs over all the bytes.
std::optional<NavMeshCache::Recipe> NavMeshCache::recipeOf(std::string_view bytes) {
    std::string why;
    const auto body = bodyOf(bytes, why);
    if (!body) return std::nullopt;
    Reader in(*body);
    Recipe r;
    if (!getRecipe(in, r)) return std::nullopt;
    return r;
}

NavMeshCache::MeshPtr NavMeshCache::read(std::string_view bytes, const Recipe& expected, std::string& why) {
    const auto body = bodyOf(bytes, why);
    if (!body) return nullptr;
    Reader in(*body);
    Recipe recorded;
    std::uint32_t tiles = 0;
    if (!getRecipe(in, recorded) || !in.get(tiles)) {
        why = "cut short";
        return nullptr;
    }
    // Also empties `why` when the recipes agree.
    if (why = recipeMismatch(recorded, expected); !why.empty()) return nullptr;
    const Grid& g = recorded.grid;
    // The form !(x > 0) refuses NaN as well. The limits are kept even for a grid equal to the
    // expected one, since init takes memory according to maxTiles.
    if (!finite(g.orig, 3) || !(g.tileWidth > 0) || !(g.tileHeight > 0) || !std::isfinite(g.tileWidth) || !std::isfinite(g.tileHeight) ||
        g.maxTiles <= 0 || g.maxTiles > kMaxTiles || g.maxPolys <= 0 || g.maxPolys > kMaxPolys || tiles > std::uint32_t(g.maxTiles)) {
        why = "a tile grid no build makes";
        return nullptr;
    }
    dtNavMeshParams params{};
    g.toParams(params);
    MeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        why = "Detour refuses its tile grid";
        return nullptr;
    }
    for (std::uint32_t i = 0; i < tiles; ++i) {
        const std::string which = "tile " + std::to_string(i) + ": ";
        std::uint32_t size = 0;
        // Compared with what is left before any memory is asked for, so a wrong size cannot call
        // for gigabytes.
        if (!in.get(size) || size > in.left()) {
            why = "cut short";
            return nullptr;
        }
        // An empty tile still asks for one byte, so null can only mean that memory ran out;
        // TileCheck then refuses it as shorter than a header.
        std::unique_ptr<unsigned char, TileDataDeleter> data(static_cast<unsigned char*>(dtAlloc(size ? size : 1, DT_ALLOC_PERM)));
        if (!data || !in.take(data.get(), size)) {
            why = which + "no memory for it";
            return nullptr;
        }
        if (std::string p = TileCheck(data.get(), size, g).problem(); !p.empty()) {
            why = which + p;
            return nullptr;
        }
        // The mesh takes the bytes over only when this succeeds. On failure `data` still owns and
        // frees them; on success the release below keeps them from being freed twice.
        if (dtStatusFailed(mesh->addTile(data.get(), int(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            why = which + "Detour refuses it (a second tile in the same place?)";
            return nullptr;
        }
        data.release();   // the mesh frees it now
    }
    // The tile count and sizes must use up the body exactly.
    if (in.left() != 0) {
        why = "bytes after the last tile";
        return nullptr;
    }
    return mesh;
}

} // namespace eng
