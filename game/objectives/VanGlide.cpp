/*
 * Brings the van onto a parking box in passes driven by the caller. The constructor may switch the
 * navigation agent off; step then moves the van until it arrives, runs out of time or loses a
 * reference, and calls finish. Keep calling step until it returns true, because finish is what
 * gives the agent its former state back.
 */
#include "game/objectives/VanGlide.hpp"

#include <algorithm>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/player/VanController.hpp"

VanGlide::VanGlide(eng::Ref<VanController> van, eng::Ref<eng::Transform> box, eng::Ref<eng::Transform> spot,
                   Agent agent)
    : van_(std::move(van)), box_(std::move(box)), spot_(std::move(spot)) {
    if (agent != Agent::OffWhileGliding || !van_ || !van_->navMesh) return;
    agent_ = van_->navMesh;
    agentWasOn_ = agent_->enabled();
    agent_->setEnabled(false);
}

bool VanGlide::step(float deltaTime) {
    if (over_) return true;
    if (!van_ || !box_) {
        finish();
        return true;
    }
    eng::Transform& vanT = van_->transform();
    const glm::vec3 target(box_->position().x, vanT.position().y, box_->position().z);
    const bool timeUp = elapsed_ >= kGlideTime;
    if (timeUp || glm::distance(vanT.position(), target) <= kArrivalDistance) {
        vanT.setPosition(target);
        // Only running out of time sets the exact heading; an arrival by distance keeps the
        // rotation reached so far.
        if (timeUp && spot_) vanT.setRotation(spot_->rotation());
        finish();
        return true;
    }
    // elapsed_ grows after the move, so the first pass has a share of 0. At 1.5 s the van covers
    // half of the distance still left, not half of the whole glide.
    const float t = std::clamp(elapsed_ / kGlideTime, 0.0f, 1.0f);
    vanT.setPosition(vanT.position() + (target - vanT.position()) * t);
    if (spot_) vanT.setRotation(glm::slerp(vanT.rotation(), spot_->rotation(), t));
    if (eng::Rigidbody* body = van_->getComponent<eng::Rigidbody>()) {
        body->setVelocity({0, 0, 0});
        body->setAngularVelocity({0, 0, 0});
    }
    elapsed_ += deltaTime;
    return false;
}

void VanGlide::finish() {
    over_ = true;
    if (van_)
        if (eng::Rigidbody* body = van_->getComponent<eng::Rigidbody>()) body->setVelocity({0, 0, 0});
    if (agent_) agent_->setEnabled(agentWasOn_);
}
