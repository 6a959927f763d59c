#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"

namespace eng {

class NavMesh;

// Moves its object over the world's navigation mesh toward a destination, steering around walls and
// other agents, and (with `updateRotation`) turns it to face where it goes at `angularSpeed`.
//
// The agent stands where its transform is: a move of the transform by code is followed (a short one
// along the mesh, a long one as a jump). Disabling the agent takes it out of the crowd and forgets its
// path; enabling puts it back on the mesh where its transform is. Fields may change at any time and
// apply at the next crowd update (once a frame, after the frame hooks).
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;               // top speed, units per second
    float angularSpeed = 120.0f;      // degrees per second
    float acceleration = 8.0f;        // units per second squared
    float stoppingDistance = 0.0f;    // stops this near (along the path) to its destination
    float radius = 0.5f;
    float height = 2.0f;
    bool updateRotation = true;
    int avoidanceQuality = 2;         // 0 no avoidance of other agents, 1 low ... 3 high

    // Sets the goal; false when the agent is disabled or no point of the mesh lies near the goal (the
    // agent then keeps still). Before the mesh is built, the goal waits for it.
    bool setDestination(const glm::vec3& target);
    glm::vec3 destination() const { return destination_; }
    // A stopped agent slows to a halt and keeps its destination; un-stopping resumes the way.
    void setStopped(bool stopped);
    bool isStopped() const { return stopped_; }
    // Forgets the destination; the agent slows to a halt.
    void resetPath();
    // Puts the agent (and its transform) at the point of the mesh nearest to `position`, without a
    // path; false, changing nothing, when there is none near or the agent is disabled.
    bool warp(const glm::vec3& position);

    // True from setDestination until the agent arrives (within the stopping distance) or is reset.
    bool hasPath() const { return hasPath_; }
    // Along the path, from the agent to its destination; 0 without a path.
    float remainingDistance() const;
    glm::vec3 velocity() const;
    bool isOnNavMesh() const;

    ~NavMeshAgent() override;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class NavMesh;
    NavMesh* nav_ = nullptr;
    int crowdIndex_ = -1;             // in the crowd, or -1
    glm::vec3 destination_{0};
    bool hasPath_ = false;
    bool stopped_ = false;
    glm::vec3 placedAt_{0};           // where the crowd last put the transform
    std::uint64_t appliedParams_ = 0; // hash of the parameters last given to the crowd
};

} // namespace eng
