#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Codec.hpp"
#include "engine/scene/SceneEvent.hpp"

// A set of scenery the level spawner scatters in two mirrored rows. The z of both corners is per row
// step: the j-th item of a row lies between min.z × j and max.z × j.
struct Environments {
    std::string environmentName;   // for the level designer
    std::vector<eng::TemplateRef> spawnableItems;
    int spawnableItemsAmount = 0;
    glm::vec3 minSpawnableItemsPosition{0};
    glm::vec3 maxSpawnableItemsPosition{0};
};

GETAWAY_RECORD(Environments,
    field("environmentName", &Environments::environmentName),
    field("spawnableItems", &Environments::spawnableItems),
    field("spawnableItemsAmount", &Environments::spawnableItemsAmount, range(0, 1e6)),
    field("minSpawnableItemsPosition", &Environments::minSpawnableItemsPosition),
    field("maxSpawnableItemsPosition", &Environments::maxSpawnableItemsPosition));
