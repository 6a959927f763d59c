#include "game/player/CarController.hpp"

#include <algorithm>

#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/scene/Codec.hpp"

std::size_t CarController::loopLength() const { return std::min(path.size(), kLoopPoints); }

int CarController::nextIndex(int index, std::size_t count) {
    if (count == 0) return 0;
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
    if (glm::distance(agent->destination(), transform().position()) >= dis) return;
    driveTo(std::clamp(index, 0, int(count) - 1));
    index = nextIndex(index, count);
}

void CarController::driveTo(int point) {
    if (agent && path[std::size_t(point)]) agent->setDestination(path[std::size_t(point)]->position());
}

GETAWAY_COMPONENT(CarController,
    field("path", &CarController::path),
    field("index", &CarController::index, range(0, 1e6)),
    field("dis", &CarController::dis, range(0.01, 10000)));
