/*
 * Switches the van's rear guns between stowed and deployed. Both public operations go through one
 * private switch that sets renderers, holder objects and animator flags together. No separate
 * state is stored: weaponsOut() reads it back from the holders' active flags.
 */
#include "game/player/BackWeaponController.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Transform.hpp"

BackWeaponController* BackWeaponController::instance = nullptr;

BackWeaponController::~BackWeaponController() {
    // Only the component that still owns the pointer clears it, so an older one destroyed late
    // does not wipe out its successor.
    if (instance == this) instance = nullptr;
}

void BackWeaponController::onDestroy() {
    if (instance == this) instance = nullptr;
}

void BackWeaponController::RunWeapons() { setOut(true); }

void BackWeaponController::TurnOffWeapons() { setOut(false); }

// The folded models take the opposite of `out`. Each reference is tested on its own, so a van with
// one side wired up still switches that side.
void BackWeaponController::setOut(bool out) {
    if (leftRenderer) leftRenderer->setEnabled(!out);
    if (rightRenderer) rightRenderer->setEnabled(!out);
    if (leftHolder) leftHolder->gameObject().setActive(out);
    if (rightHolder) rightHolder->gameObject().setActive(out);
    if (left) left->setBool("isFiring", out);
    if (right) right->setBool("isFiring", out);
}

bool BackWeaponController::weaponsOut() const {
    return (leftHolder && leftHolder->gameObject().activeSelf()) || (rightHolder && rightHolder->gameObject().activeSelf());
}

GETAWAY_COMPONENT(BackWeaponController,
    field("left", &BackWeaponController::left),
    field("right", &BackWeaponController::right),
    field("leftRenderer", &BackWeaponController::leftRenderer),
    field("rightRenderer", &BackWeaponController::rightRenderer),
    field("leftHolder", &BackWeaponController::leftHolder),
    field("rightHolder", &BackWeaponController::rightHolder),
    op("RunWeapons", &BackWeaponController::RunWeapons),
    op("TurnOffWeapons", &BackWeaponController::TurnOffWeapons));
