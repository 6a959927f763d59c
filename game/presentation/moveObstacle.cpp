#include "game/presentation/moveObstacle.hpp"

#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"

void moveObstacle::onFrame() { transform().rotate(glm::vec3(0, speed * world().time().deltaTime, 0)); }

GETAWAY_COMPONENT(moveObstacle, field("speed", &moveObstacle::speed));
