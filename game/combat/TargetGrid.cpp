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
    if (candidates_.empty()) return -1;
    const float reach = ownRange ? std::min(limit, largestRange_) : limit;
    if (!(reach > 0)) return -1;
    int x0, z0, x1, z1;
    cellOf(from.x - reach, from.z - reach, x0, z0);
    cellOf(from.x + reach, from.z + reach, x1, z1);
    // The query box may lie wholly outside the grid on one side: then clamping put both corners on
    // the same border cell, and the distance test below rejects what is out of reach.
    int best = -1;
    float bestDistance = limit;
    for (int cz = z0; cz <= z1; ++cz) {
        for (int cx = x0; cx <= x1; ++cx) {
            const int cell = cz * columns_ + cx;
            for (std::uint32_t k = cellStart_[std::size_t(cell)]; k < cellStart_[std::size_t(cell) + 1]; ++k) {
                const int i = int(order_[k]);
                const Candidate& c = candidates_[std::size_t(i)];
                const float d = glm::length(c.position - from);
                if (ownRange && !(d < c.range)) continue;
                if (d < bestDistance || (d == bestDistance && best >= 0 && i < best)) {
                    best = i;
                    bestDistance = d;
                }
            }
        }
    }
    return best;
}
