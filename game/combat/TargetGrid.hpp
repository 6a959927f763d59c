#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Ref.hpp"

class GM_Controller;

// The members of one gang group binned on the ground plane, so that "the nearest member in reach"
// looks only at the cells a reach covers instead of at every member: a fight of n units then costs
// about n searches of a few members each, not n × n distance tests.
//
// A grid is a snapshot: rebuild() records the members' positions and weapon ranges; the owner
// rebuilds it whenever the key it passes changes (the members, the frame or the physics step).
class TargetGrid {
public:
    struct Candidate {
        GM_Controller* unit = nullptr;
        glm::vec3 position{0};
        float range = 0;         // the candidate's own weapon range
    };

    // When the members' snapshot was taken: the frame, the physics step and the list's version.
    struct Key {
        std::int64_t frame = -1;
        std::int64_t step = -1;
        std::uint32_t members = 0;
        bool operator==(const Key&) const = default;
    };

    // Rebuilds from `members` unless `key` equals the key of the last build.
    void refresh(const std::vector<eng::Ref<GM_Controller>>& members, const Key& key);
    void invalidate() { built_ = false; }

    // The candidate nearest to `from` (straight-line 3-D distance d) among those with d < limit and,
    // when `ownRange` is set, d < the candidate's own range; on equal distances the one listed first.
    // -1 when there is none. The last answer is kept: every crew member asks from the boss's
    // position, so a frame of fighting asks the same question once per crew member.
    int nearest(const glm::vec3& from, float limit, bool ownRange) const;

    const std::vector<Candidate>& candidates() const { return candidates_; }
    float largestRange() const { return largestRange_; }

private:
    std::vector<Candidate> candidates_;     // in list order
    std::vector<std::uint32_t> cellStart_;  // per cell, into order_; one more entry than cells
    std::vector<std::uint32_t> order_;      // candidate indices sorted by cell, list order within one
    std::vector<std::uint32_t> scratch_;    // cell of each candidate, while building
    std::vector<std::uint32_t> fill_;       // next free place per cell, while building
    glm::vec2 origin_{0};
    int columns_ = 0, rows_ = 0;
    float cell_ = 8;
    float largestRange_ = 0;
    Key key_;
    bool built_ = false;

    int cellOf(float x, float z, int& cx, int& cz) const;
    int search(const glm::vec3& from, float limit, bool ownRange) const;

    struct Query {
        glm::vec3 from{0};
        float limit = 0;
        bool ownRange = false;
        int answer = -1;
        bool valid = false;
    };
    mutable Query last_;
};
