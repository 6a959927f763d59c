/*
 * Registers the path component's three fields by name, declaring a range of 0 to 1e6 for
 * spawnableNumber.
 */
#include "game/presentation/CurvedPathController.hpp"

#include "engine/scene/Codec.hpp"

GETAWAY_COMPONENT(CurvedPathController,
    field("pathCreator", &CurvedPathController::pathCreator),
    field("pathAnchorsTransforms", &CurvedPathController::pathAnchorsTransforms),
    field("spawnableNumber", &CurvedPathController::spawnableNumber, range(0, 1e6)));
