#include "game/presentation/moveObstacle.hpp"

#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"

// The local Euler turn (0, speed × dt, 0) is a turn about the local up axis alone: made from that
// axis it takes one sine and one cosine instead of three of each.
void moveObstacle::onFrame() { transform().rotate(glm::vec3(0, 1, 0), speed * world().time().deltaTime); }

GETAWAY_COMPONENT(moveObstacle, field("speed", &moveObstacle::speed, range(0, 100000)));
