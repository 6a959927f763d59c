/*
 * Writes both distances to the van as one log line per frame, and nothing while there is no van.
 */
#include "game/presentation/DistanecCalculator.hpp"

#include <sstream>

#include <glm/glm.hpp>

#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"
#include "game/player/VanController.hpp"

void DistanecCalculator::onFrame() {
    if (!VanController::instance) return;
    const eng::Transform& van = VanController::instance->transform();
    std::ostringstream line;
    // The two figures can differ once either object has a parent with its own transform.
    line << glm::distance(transform().position(), van.position()) << " local "
         << glm::distance(transform().localPosition(), van.localPosition());
    world().log().write(line.str());
}

GETAWAY_COMPONENT(DistanecCalculator);
