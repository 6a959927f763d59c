/*
 * Turns the Animator's one-shot triggers into state that lasts: flags, a death id and time stamps
 * on the scaled clock. A death holds until "reset", and a hurt flag until the figure is switched
 * off.
 */
#include "engine/render/Figure.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"

namespace eng {

const Animator* Figure::animator() const { return gameObject().getComponentInParent<Animator>(); }

void Figure::onLateFrame() {
    Animator* a = gameObject().getComponentInParent<Animator>();
    if (!a) return;
    if (a->consumeTrigger("death")) {
        dead_ = true;
        deathId_ = a->getInteger("death_id");
        diedAt_ = world().time().time;
    }
    // Read after "death", so when both arrive in one frame the figure ends up standing, while
    // deathId_ and diedAt_ keep the new values.
    if (a->consumeTrigger("reset")) dead_ = false;
    if (a->consumeTrigger("damage")) {
        hurt_ = true;
        hurtAt_ = world().time().time;
    }
}

void Figure::onDisable() {
    if (!isGhost()) dead_ = hurt_ = false;   // a body seen through a ghosted wall stays lying
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::Figure, "Figure",
    field("shirtColor", &eng::Figure::shirtColor),
    field("trouserColor", &eng::Figure::trouserColor),
    field("skinColor", &eng::Figure::skinColor),
    field("hairColor", &eng::Figure::hairColor),
    field("height", &eng::Figure::height, range(0.1, 20)),
    field("holdsGun", &eng::Figure::holdsGun));
