/*
 * Records where each listed object stands, then on request compares those places with the van's
 * current position and switches the objects on or off. The creation hook fills the positions and
 * the start hook finds the van; without a van a check changes nothing.
 */
#include "game/presentation/RenderingManager.hpp"

#include "engine/scene/Codec.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "game/player/VanController.hpp"

void RenderingManager::onCreate() {
    objectsPos.clear();
    objectsPos.reserve(objects.size());
    // An empty reference still gets an entry, so that index i means the same object in both lists.
    for (const eng::Ref<eng::GameObject>& o : objects) objectsPos.push_back(o ? o->transform().position() : glm::vec3(0));
}

void RenderingManager::onStart() {
    if (VanController::instance) van.reset(&VanController::instance->transform());
}

void RenderingManager::checkDitance() {
    if (!van) return;
    const glm::vec3 at = van->position();
    const float reach2 = distanceToRender * distanceToRender;
    for (std::size_t i = 0; i < objects.size() && i < objectsPos.size(); ++i) {
        eng::GameObject* o = objects[i];
        if (!o) continue;
        const glm::vec3 d = objectsPos[i] - at;
        // Comparing squares saves a square root: with a distance of 100 the limit is 10000, and an
        // object exactly that far away stays on.
        const bool on = glm::dot(d, d) <= reach2;
        if (o->activeSelf() != on) o->setActive(on);
    }
}

int RenderingManager::switchedOff() const {
    int off = 0;
    for (const eng::Ref<eng::GameObject>& o : objects)
        if (o && !o->activeSelf()) ++off;
    return off;
}

GETAWAY_COMPONENT(RenderingManager,
    field("objects", &RenderingManager::objects),
    field("distanceToRender", &RenderingManager::distanceToRender, range(0, 100000)),
    field("runEvery", &RenderingManager::runEvery, range(1, 1e6)),
    op("checkDitance", &RenderingManager::checkDitance));
