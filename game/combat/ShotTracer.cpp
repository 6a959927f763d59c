/*
 * Lights a line between two points on request and counts down in late frames until it goes dark
 * again; without a LineRenderer nothing is drawn.
 */
#include "game/combat/ShotTracer.hpp"

#include "engine/render/LineRenderer.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"

eng::LineRenderer* ShotTracer::line() { return getComponent<eng::LineRenderer>(); }

void ShotTracer::onStart() {
    // The check on left_ keeps a line lit when show() ran before this start.
    if (eng::LineRenderer* l = line(); l && left_ <= 0) l->setEnabled(false);
}

void ShotTracer::show(const glm::vec3& from, const glm::vec3& to) {
    eng::LineRenderer* l = line();
    if (!l) return;
    l->useWorldSpace = true;
    l->setPositions({from, to});
    l->setEnabled(true);
    left_ = seconds;
}

void ShotTracer::onLateFrame() {
    if (left_ <= 0) return;
    left_ -= world().time().deltaTime;
    if (left_ <= 0) {
        if (eng::LineRenderer* l = line()) l->setEnabled(false);
    }
}

GETAWAY_COMPONENT(ShotTracer,
    field("seconds", &ShotTracer::seconds, range(0, 3600)));
