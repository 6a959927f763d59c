/*
 * Implements the parts of a component that go through its owner and the world: switching it on or
 * off, and starting and stopping its routines. The destructor marks the shared life token dead, so
 * whoever still holds the token can tell that the component is gone.
 */
#include "engine/scene/Component.hpp"

#include "engine/scene/World.hpp"

namespace eng {

Component::~Component() { token_->alive = false; }

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // While the object is detached or inactive only the flag changes, and the world is not told.
    if (!owner_ || !owner_->isAttached() || !owner_->activeInHierarchy()) return;
    if (on) world().enableComponent(this);
    else world().disableComponent(this);
}

RoutineHandle Component::startRoutine(Routine routine) {
    if (!owner_->activeInHierarchy()) {
        world().log().write("Routine not started: " + owner_->name() + " is inactive");
        return {};
    }
    return world().routines().start(this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle& handle) {
    if (handle) world().routines().stop(handle);
    handle = {};
}

void Component::stopAllRoutines() { world().routines().stopAllOf(this); }

bool Component::isRunning(RoutineHandle handle) const { return world().routines().isRunning(handle); }

std::shared_ptr<LifeToken> lifeTokenOf(const Component* c) { return c->lifeToken(); }

} // namespace eng
