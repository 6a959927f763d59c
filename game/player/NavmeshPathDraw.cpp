/*
 * Keeps a line drawn along the navigation path from this object to the destination. A frame timer
 * calls Draw, which drops both ends to the ground, computes the path and hands its corners to the
 * line renderer; Stop empties the line and freezes the timer.
 */
#include "game/player/NavmeshPathDraw.hpp"

#include "engine/physics/PhysicsWorld.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"

void NavmeshPathDraw::onCreate() {
    lr.reset(getComponent<eng::LineRenderer>());
    if (lr) {
        lr->useWorldSpace = true;
        if (lr->material.empty()) lr->material = "material/path_mat";
    }
    path = {};
    Draw();
}

void NavmeshPathDraw::onFrame() {
    if (!recalculatePath) return;
    if (!stopped) time += world().time().deltaTime;
    // The timer restarts from zero and drops any excess, so with 0.04 s frames and a 0.1 s
    // interval the line is redrawn every 0.12 s.
    if (time >= recalculationTime && !stopped) {
        time = 0;
        Draw();
    }
}

// The height of the point hit, so that the line lies on the visible ground whatever the origin of
// the ground's object.
float NavmeshPathDraw::groundHeight(const glm::vec3& p) const {
    // The ray starts at the point itself, so ground above the point is not found.
    const auto hit = world().service<eng::PhysicsWorld>().raycast(p, {0, -1, 0}, eng::PhysicsWorld::kInfinity,
                                                                   groundLayers.bits, false);
    return hit ? hit->point.y : p.y;
}

void NavmeshPathDraw::Draw() {
    // Returning before the flag is cleared means a stopped line stays stopped while there is no
    // destination.
    if (!destination) return;
    stopped = false;
    const glm::vec3 to = destination->position();
    const glm::vec3 from = transform().position();
    const glm::vec3 end{to.x, groundHeight(to), to.z};
    const glm::vec3 start{from.x, groundHeight(from), from.z};
    world().service<eng::NavMesh>().calculatePath(start, end, path, forVehicle ? eng::NavPathFor::WideVehicle : eng::NavPathFor::Walker);
    if (!lr) return;
    lr->setPositions(path.corners);
}

void NavmeshPathDraw::Stop() {
    stopped = true;
    if (lr) lr->setPositions({});
}

GETAWAY_COMPONENT(NavmeshPathDraw,
    field("destination", &NavmeshPathDraw::destination),
    field("recalculatePath", &NavmeshPathDraw::recalculatePath),
    field("recalculationTime", &NavmeshPathDraw::recalculationTime, range(0, 3600)),
    field("groundLayers", &NavmeshPathDraw::groundLayers),
    field("forVehicle", &NavmeshPathDraw::forVehicle),
    op("Draw", &NavmeshPathDraw::Draw),
    op("Stop", &NavmeshPathDraw::Stop));
