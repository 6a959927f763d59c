/*
 * Feeds trigger and collision contacts into the same OnEnter and OnExit, so listeners are not told
 * which kind occurred. Both drop a null object, ask allows about the tag, and hand an accepted
 * object to raise.
 */
#include "game/objectives/Trigger.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/GameObject.hpp"

void Trigger::onTriggerEnter(eng::Collider& other) { OnEnter(&other.gameObject()); }
void Trigger::onTriggerExit(eng::Collider& other) { OnExit(&other.gameObject()); }
void Trigger::onCollisionEnter(eng::Collider& other) { OnEnter(&other.gameObject()); }
void Trigger::onCollisionExit(eng::Collider& other) { OnExit(&other.gameObject()); }

void Trigger::OnEnter(eng::GameObject* object) {
    if (object && allows(*object)) raise(OnEnterTrigger, enterListeners_, object);
}

void Trigger::OnExit(eng::GameObject* object) {
    if (object && allows(*object)) raise(OnExitTrigger, exitListeners_, object);
}

bool Trigger::allows(const eng::GameObject& object) const {
    return !_useTagsLimit || _allowedTags.empty() || CheckGOTag(object);
}

// Returns false for an empty list; allows tests for that case first and lets the object through
// without calling this.
bool Trigger::CheckGOTag(const eng::GameObject& object) const {
    for (const std::string& tag : _allowedTags)
        if (!tag.empty() && object.compareTag(tag)) return true;
    return false;
}

void Trigger::raise(const eng::SceneEvent& event, const std::vector<Listener>& listeners, eng::GameObject* object) {
    // Runs before the copy is taken, so a listener added by a wired call still hears this contact,
    // while one added by another listener waits for the next.
    event.invoke();
    // A listener may add listeners or deactivate this object; walk a copy.
    const std::vector<Listener> copy = listeners;
    for (const Listener& l : copy) l(object);
}

GETAWAY_COMPONENT(Trigger,
    field("_useTagsLimit", &Trigger::_useTagsLimit),
    field("_allowedTags", &Trigger::_allowedTags),
    field("OnEnterTrigger", &Trigger::OnEnterTrigger),
    field("OnExitTrigger", &Trigger::OnExitTrigger));
