/*
 * Passes an agent's wishes to the crowd kept by the world's NavMesh service and reads its movement
 * back. Enabling hands the agent to the service, and nav_ is the link to it, tested before use
 * because a disabled agent has none. The goal lives here in destination_ and hasPath_; the setters
 * change these fields first and then call requestMove with the agent itself. The getters look up
 * crowdIndex_ in the crowd and fall back to zero or false while the agent has no place there.
 */
#include "engine/navigation/NavMeshAgent.hpp"

#include "engine/navigation/NavigationInternal.hpp"
#include "engine/scene/Codec.hpp"

namespace eng {

// How far from the mesh a destination or a warp target may lie.
constexpr float kReach = 4.0f;

NavMeshAgent::~NavMeshAgent() {
    if (nav_) nav_->remove(*this);
}

void NavMeshAgent::onEnable() { world().service<NavMesh>().add(*this); }

void NavMeshAgent::onDisable() {
    if (nav_) nav_->remove(*this);
    hasPath_ = false;
}

bool NavMeshAgent::setDestination(const glm::vec3& target) {
    if (!nav_) return false;   // not enabled
    // Game code sets the same goal every frame while it follows someone: no new search for that.
    if (hasPath_ && glm::distance(target, destination_) < 0.01f) return true;
    destination_ = target;
    hasPath_ = true;
    // The goal is kept without the reach test below, as there is no mesh yet to measure it
    // against.
    if (!nav_->isBuilt()) return true;   // taken up once the mesh is built
    if (!nav_->nearestPoint(target, kReach)) {
        hasPath_ = false;
        return false;
    }
    nav_->impl_->requestMove(*this);
    return hasPath_;
}

void NavMeshAgent::setStopped(bool stopped) {
    if (stopped_ == stopped) return;
    stopped_ = stopped;
    if (nav_) nav_->impl_->requestMove(*this);
}

void NavMeshAgent::resetPath() {
    hasPath_ = false;
    if (nav_) nav_->impl_->requestMove(*this);
}

bool NavMeshAgent::warp(const glm::vec3& position) {
    if (!nav_ || !nav_->isBuilt()) return false;
    const auto onMesh = nav_->nearestPoint(position, kReach);
    if (!onMesh) return false;
    hasPath_ = false;
    // Out of the crowd before the transform moves and in again after it. The tests that can refuse
    // the warp come earlier, while nothing has changed yet.
    nav_->impl_->unplace(*this);
    transform().setPosition(*onMesh);
    nav_->impl_->place(*this);
    return isOnNavMesh();
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath_ || !nav_ || !nav_->impl_->crowd || crowdIndex_ < 0) return 0;
    const dtCrowdAgent* ag = nav_->impl_->crowd->getAgent(crowdIndex_);
    glm::vec3 at = toGlm(ag->npos);
    // Without a valid target or corners there is no way to add up, so the straight line to the
    // goal stands in.
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0) return glm::distance(at, destination_);
    float d = 0;
    // Agent at 0 with corners at 3 and 7 on a line gives 3 + 4 = 7; a target at 12 beyond the last
    // corner adds 5.
    for (int i = 0; i < ag->ncorners; ++i) {
        const glm::vec3 c = toGlm(ag->cornerVerts + 3 * i);
        d += glm::distance(at, c);
        at = c;
    }
    // The agent sees only its next few corners; the rest of the way is counted as the crow flies.
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) d += glm::distance(at, toGlm(ag->targetPos));
    return d;
}

glm::vec3 NavMeshAgent::velocity() const {
    if (!nav_ || !nav_->impl_->crowd || crowdIndex_ < 0) return glm::vec3(0);
    return toGlm(nav_->impl_->crowd->getAgent(crowdIndex_)->vel);
}

bool NavMeshAgent::isOnNavMesh() const {
    if (!nav_ || !nav_->impl_->crowd || crowdIndex_ < 0) return false;
    // An agent crossing an off-mesh connection, or one Detour holds as invalid, counts as off the
    // mesh.
    return nav_->impl_->crowd->getAgent(crowdIndex_)->state == DT_CROWDAGENT_STATE_WALKING;
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::NavMeshAgent, "NavMeshAgent", field("speed", &eng::NavMeshAgent::speed, range(0.01, 1000)),
                        field("angularSpeed", &eng::NavMeshAgent::angularSpeed, range(1, 100000)),
                        field("acceleration", &eng::NavMeshAgent::acceleration, range(0.01, 10000)),
                        field("stoppingDistance", &eng::NavMeshAgent::stoppingDistance, range(0, 10000)),
                        field("radius", &eng::NavMeshAgent::radius, range(0.05, 100)), field("height", &eng::NavMeshAgent::height, range(0.05, 100)),
                        field("updateRotation", &eng::NavMeshAgent::updateRotation),
                        field("avoidanceQuality", &eng::NavMeshAgent::avoidanceQuality, range(0, 3)));
