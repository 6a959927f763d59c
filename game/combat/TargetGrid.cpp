#include "game/combat/TargetGrid.hpp"

#include <algorithm>
#include <cmath>

#include "game/combat/GM_Controller.hpp"
#include "game/combat/WeaponController.hpp"

namespace {

// Cells of 8 units: a reach of 17.5 covers 5 × 5 cells. A spread-out group gets larger cells so that
// the grid stays small.
constexpr float kCellSize = 8;
constexpr int kMaxCellsPerSide = 128;

} // namespace

void TargetGrid::refresh(const std::vector<eng::Ref<GM_Controller>>& members, const Key& key) {
    if (built_ && key == key_) return;
    built_ = true;
    key_ = key;
    last_.valid = false;

    candidates_.clear();
    largestRange_ = 0;
    glm::vec2 lo(0), hi(0);
    for (const eng::Ref<GM_Controller>& ref : members) {
        GM_Controller* m = ref;
        if (!m) continue;
        Candidate c{m, m->transform().position(), m->weaponController ? m->weaponController->weaponRange : 0.0f};
        const glm::vec2 ground(c.position.x, c.position.z);
        if (candidates_.empty()) lo = hi = ground;
        lo = glm::min(lo, ground);
        hi = glm::max(hi, ground);
        largestRange_ = std::max(largestRange_, c.range);
        candidates_.push_back(c);
    }

    origin_ = lo;
    const glm::vec2 extent = hi - lo;
    cell_ = std::max({kCellSize, extent.x / (kMaxCellsPerSide - 1), extent.y / (kMaxCellsPerSide - 1)});
    columns_ = int(extent.x / cell_) + 1;
    rows_ = int(extent.y / cell_) + 1;

    // Counting sort by cell; a stable pass keeps list order inside each cell.
    cellStart_.assign(std::size_t(columns_ * rows_) + 1, 0);
    std::vector<std::uint32_t>& cellOfCandidate = scratch_;
    cellOfCandidate.resize(candidates_.size());
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        int cx, cz;
        cellOfCandidate[i] = std::uint32_t(cellOf(candidates_[i].position.x, candidates_[i].position.z, cx, cz));
        ++cellStart_[cellOfCandidate[i] + 1];
    }
    for (std::size_t k = 1; k < cellStart_.size(); ++k) cellStart_[k] += cellStart_[k - 1];
    order_.resize(candidates_.size());
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t i = 0; i < candidates_.size(); ++i) order_[fill_[cellOfCandidate[i]]++] = std::uint32_t(i);
}

int TargetGrid::cellOf(float x, float z, int& cx, int& cz) const {
    cx = std::clamp(int(std::floor((x - origin_.x) / cell_)), 0, columns_ - 1);
    cz = std::clamp(int(std::floor((z - origin_.y) / cell_)), 0, rows_ - 1);
    return cz * columns_ + cx;
}

int TargetGrid::nearest(const glm::vec3& from, float limit, bool ownRange) const {
    if (last_.valid && last_.from == from && last_.limit == limit && last_.ownRange == ownRange) return last_.answer;
    last_ = {from, limit, ownRange, search(from, limit, ownRange), true};
    return last_.answer;
}

int TargetGrid::search(const glm::vec3& from, float limit, bool ownRange) const {
    if (candidates_.empty()) return -1;
    const float reach = ownRange ? std::min(limit, largestRange_) : limit;
    if (!(reach > 0)) return -1;
    int qx, qz;
    cellOf(from.x, from.z, qx, qz);
    int best = -1;
    float bestDistance = limit;
    auto scanCell = [&](int cx, int cz) {
        if (cx < 0 || cz < 0 || cx >= columns_ || cz >= rows_) return;
        // The cell's nearest ground point to the query: nothing in a cell beyond the reach or beyond
        // the best so far can be picked.
        const glm::vec2 lo = origin_ + glm::vec2(float(cx), float(cz)) * cell_;
        const glm::vec2 p(from.x, from.z);
        const float gap = glm::length(glm::max(glm::max(lo - p, p - (lo + cell_)), glm::vec2(0)));
        if (gap >= reach || gap > bestDistance) return;
        const std::size_t cell = std::size_t(cz * columns_ + cx);
        for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
            const int i = int(order_[k]);
            const Candidate& c = candidates_[std::size_t(i)];
            const float d = glm::length(c.position - from);
            if (ownRange && !(d < c.range)) continue;
            if (d < bestDistance || (d == bestDistance && best >= 0 && i < best)) {
                best = i;
                bestDistance = d;
            }
        }
    };
    // Rings of cells round the query's cell, nearest first. Every cell of ring r lies at least r - 1
    // cells away on the ground (also for a point outside the grid, whose cell is clamped to its
    // border), so once the best distance is below that, no later ring can hold a nearer candidate
    // or an equally near one.
    const int lastRing = int(std::ceil(reach / cell_)) + 1;
    for (int r = 0; r <= lastRing; ++r) {
        if (best >= 0 && bestDistance < float(r - 1) * cell_) break;
        if (r == 0) {
            scanCell(qx, qz);
            continue;
        }
        for (int dz = -r; dz <= r; ++dz) {
            if (dz == -r || dz == r) {
                for (int dx = -r; dx <= r; ++dx) scanCell(qx + dx, qz + dz);
            } else {
                scanCell(qx - r, qz + dz);
                scanCell(qx + r, qz + dz);
            }
        }
    }
    return best;
}
