/*
 * Follows each finger from down to up and calls the handlers on the widgets under it.
 * processFingers() matches the input service's fingers against presses_, which holds one entry per
 * finger that is down, and passes each to press, move or release. press() hit-tests and remembers
 * the handlers, move() feeds the drag, and release() closes the press and decides on the click.
 * Handlers may change the scene during the pass, so remembered components are checked again just
 * before they are called.
 */
#include "engine/ui/EventSystem.hpp"

#include "engine/input/Input.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiSpace.hpp"
#include "engine/ui/UiTree.hpp"

namespace eng {

namespace {

// A disabled handler is passed over and the search goes on upwards, so a parent can take the event
// instead.
template <class H> Component* nearestHandler(GameObject* from) {
    for (GameObject* o = from; o; o = o->parent())
        for (const auto& c : o->components())
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return c.get();
    return nullptr;
}

// Gives null when the ref is empty or the component has been switched off since the press.
template <class H> H* as(const Ref<Component>& c) {
    Component* p = c.get();
    return p && p->isActiveAndEnabled() ? dynamic_cast<H*>(p) : nullptr;
}

// Walks the list backwards so that what is drawn last is tried first. A graphic that fails a test
// is skipped, not treated as a wall, so one beneath it can still be hit.
Graphic* topmostHit(const std::vector<Graphic*>& inDrawOrder, glm::vec2 p) {
    for (auto it = inDrawOrder.rbegin(); it != inDrawOrder.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget) continue;
        const RectTransform* r = g->rectTransform();
        if (!r) continue;
        const UiRect rect = r->screenRect();
        if (rect.empty() || !rect.contains(p)) continue;
        if (!CanvasGroup::blocksRaycastsAt(g->gameObject())) continue;
        return g;
    }
    return nullptr;
}

} // namespace

EventSystem::EventSystem(World& world) : world_(world) { world.service<Input>(); }

Graphic* EventSystem::raycast(glm::vec2 p) const { return topmostHit(graphicsInDrawOrder(world_), p); }

bool EventSystem::isPointerOverElement() const {
    // Built once and shared by all the fingers, as the hit test needs the whole list.
    const std::vector<Graphic*> graphics = graphicsInDrawOrder(world_);
    for (const Finger& f : world_.service<Input>().fingers())
        if (topmostHit(graphics, uiPointFromScreen(world_, f.position))) return true;
    return false;
}

bool EventSystem::isPointerOverElement(int fingerId) const {
    const Finger* f = world_.service<Input>().finger(fingerId);
    return f && raycast(uiPointFromScreen(world_, f->position));
}

GameObject* EventSystem::pressedObject(int fingerId) const {
    auto it = presses_.find(fingerId);
    return it == presses_.end() ? nullptr : it->second.pressObject.get();
}

void EventSystem::afterFrameHooks(float) { processFingers(); }

void EventSystem::processFingers() {
    // Presses still unmarked after the loop belong to fingers that the input service no longer
    // reports.
    for (auto& [id, p] : presses_) p.seen = false;
    // A copy: handlers may feed the input service.
    const std::vector<Finger> fingers = world_.service<Input>().fingers();
    for (const Finger& f : fingers) {
        const glm::vec2 at = uiPointFromScreen(world_, f.position);
        const bool known = presses_.count(f.id) > 0;
        switch (f.phase) {
        case TouchPhase::Began:
            // A second Began for a finger already down is ignored, so its handlers are not pressed
            // twice.
            if (!known) press(f.id, at);
            break;
        case TouchPhase::Moved:
            if (known) move(f.id, at);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            // The finger came and went within one frame, so the down is made up here before the
            // up.
            if (!known) press(f.id, at);
            release(f.id, at, f.phase == TouchPhase::Canceled);
            break;
        default:
            // Other phases send no event, but the finger still counts as seen below.
            break;
        }
        if (auto it = presses_.find(f.id); it != presses_.end()) it->second.seen = true;
    }
    // A finger that vanished without ending lets go without a click.
    std::vector<int> lost;
    // Collected first, because release() erases from the map being walked.
    for (const auto& [id, p] : presses_)
        if (!p.seen) lost.push_back(id);
    for (int id : lost) release(id, presses_[id].lastPosition, true);
}

PointerEvent EventSystem::event(int id, const Press& p, glm::vec2 at) const {
    PointerEvent e;
    e.fingerId = id;
    e.position = at;
    e.pressPosition = p.pressPosition;
    // Measured from the last stored position, so callers must build the event before updating it.
    // On press both are equal and the delta is zero.
    e.delta = at - p.lastPosition;
    e.pressed = p.pressObject.get();
    return e;
}

void EventSystem::press(int id, glm::vec2 at) {
    Press p;
    p.pressPosition = p.lastPosition = at;
    GameObject* hit = nullptr;
    if (Graphic* g = raycast(at)) hit = &g->gameObject();
    Component* down = nearestHandler<PointerDownHandler>(hit);
    Component* click = nearestHandler<PointerClickHandler>(hit);
    p.click.reset(click);
    p.drag.reset(nearestHandler<DragHandler>(hit));
    // The down handler's object takes the press even when the click handler sits on another one.
    if (down) p.pressObject.reset(&down->gameObject());
    else if (click) p.pressObject.reset(&click->gameObject());
    // Stored before the handler runs, so pressedObject() already answers inside it. A press that
    // hit nothing is stored too, which keeps a finger that later slides onto a widget from
    // pressing it.
    Press& stored = presses_[id] = p;
    if (down) dynamic_cast<PointerDownHandler*>(down)->onPointerDown(event(id, stored, at));
}

void EventSystem::move(int id, glm::vec2 at) {
    Press& p = presses_[id];
    if (auto* d = as<DragHandler>(p.drag)) {
        const PointerEvent e = event(id, p, at);
        // The first move starts the drag however short it is; there is no distance threshold.
        if (!p.dragging) {
            p.dragging = true;
            d->onBeginDrag(e);
        }
        d->onDrag(e);
    }
    // Updated even without a drag handler, so the next delta covers one step only.
    p.lastPosition = at;
}

void EventSystem::release(int id, glm::vec2 at, bool cancelled) {
    // Copied and erased before any handler runs: handlers see the finger as already released, and
    // changes they cause in the map cannot touch this press.
    const Press p = presses_[id];
    presses_.erase(id);
    const PointerEvent e = event(id, p, at);
    if (GameObject* o = p.pressObject.get()) {
        // Gathered before the calls, since a handler may change the object's component list.
        // Whether each is enabled is checked at its own turn.
        std::vector<Ref<Component>> ups;
        for (const auto& c : o->components())
            if (dynamic_cast<PointerUpHandler*>(c.get())) ups.emplace_back(c.get());
        for (const auto& c : ups)
            if (auto* up = as<PointerUpHandler>(c)) up->onPointerUp(e);
    }
    if (!cancelled) {
        GameObject* hit = nullptr;
        // Hit-tests after the up handlers, so a widget they hid no longer gets the click.
        if (Graphic* g = raycast(at)) hit = &g->gameObject();
        Component* clickNow = nearestHandler<PointerClickHandler>(hit);
        // Down and up must lead to the same component; sliding to another button clicks neither. A
        // drag in between does not prevent the click.
        if (clickNow && clickNow == p.click.get())
            if (auto* c = as<PointerClickHandler>(p.click)) c->onPointerClick(e);
    }
    // Sent for cancelled touches too, so every drag whose handler is still active gets its end.
    if (p.dragging)
        if (auto* d = as<DragHandler>(p.drag)) d->onEndDrag(e);
}

} // namespace eng
