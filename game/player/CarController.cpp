#include "game/player/CarController.hpp"

#include <algorithm>

#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/scene/Codec.hpp"

namespace {

constexpr float kGapBehind = 1.5f;   // what the car leaves between its bonnet and what it stopped for
constexpr float kRayHeight = 0.9f;   // above the car's origin: bumper to roof of anything on the road

} // namespace

std::size_t CarController::loopLength() const { return std::min(path.size(), kLoopPoints); }

int CarController::nextIndex(int index, std::size_t count) {
    if (count == 0) return 0;
    // With four points, 2 leads to 3 and 3 wraps to 0.
    return int((std::size_t(index) + 1) % count);
}

void CarController::onStart() {
    agent.reset(getComponent<eng::NavMeshAgent>());
    if (loopLength() == 0) return;
    driveTo(0);
    index = nextIndex(0, loopLength());
}

void CarController::onFrame() {
    const std::size_t count = loopLength();
    if (!agent || count == 0) return;
    if (const bool blocked = wayIsBlocked(); blocked != agent->isStopped()) agent->setStopped(blocked);
    if (glm::distance(agent->destination(), transform().position()) >= dis) return;
    driveTo(std::clamp(index, 0, int(count) - 1));
    index = nextIndex(index, count);
}

float CarController::brakingReach() const {
    const float v = agent->speed, a = std::max(agent->acceleration, 0.1f);
    return v * v / (2 * a) + kGapBehind;
}

bool CarController::wayIsBlocked() const {
    auto* physics = world().findService<eng::PhysicsWorld>();
    if (!physics || !agent) return false;
    const eng::Transform& t = transform();
    glm::vec3 forward = t.forward();
    forward.y = 0;
    if (glm::length(forward) < 1e-4f) return false;
    forward = glm::normalize(forward);
    const glm::vec3 side{forward.z, 0, -forward.x};
    // From just ahead of the car's own box, so that its own shape is never what it sees.
    float halfLength = agent->radius, halfWidth = agent->radius;
    if (const auto* box = getComponent<eng::BoxCollider>()) {
        halfLength = box->center().z + box->size().z / 2;
        halfWidth = box->size().x / 2;
    }
    const glm::vec3 bonnet = t.position() + glm::vec3(0, kRayHeight, 0) + forward * (halfLength + 0.05f);
    const float reach = brakingReach();
    // Down the middle of the lane and along both wings: a van parked half in the lane still counts.
    for (const float across : {0.0f, -0.9f, 0.9f}) {
        const auto hit = physics->raycast(bonnet + side * (across * halfWidth), forward, reach, eng::PhysicsWorld::kAllLayers, false);
        if (hit && hit->collider->attachedRigidbody()) return true;
    }
    return false;
}

void CarController::driveTo(int point) {
    // An empty slot leaves the old destination in place; the car is still near it, so the next
    // frame moves on to the following point.
    if (agent && path[std::size_t(point)]) agent->setDestination(path[std::size_t(point)]->position());
}

GETAWAY_COMPONENT(CarController,
    field("path", &CarController::path),
    field("index", &CarController::index, range(0, 1e6)),
    field("dis", &CarController::dis, range(0.01, 10000)));
