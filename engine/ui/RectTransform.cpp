/*
 * Computes a widget's place on the screen from its anchors, pivot and offsets. frame() recurses
 * through parentFrame() up to a root canvas or the bare screen, then combines origin, scale and
 * size on the way back down. The other queries derive from that frame, and nothing is cached, so
 * each call walks the ancestors again.
 */
#include "engine/ui/RectTransform.hpp"

#include "engine/scene/Codec.hpp"
#include "engine/services/Screen.hpp"
#include "engine/ui/Canvas.hpp"

namespace eng {

// Moves the lower-left corner and keeps the upper-right one. With pivot 0.5, size 100 and position
// 0, going from -50 to -30 gives size 80 and position 10, so offsetMax stays 50.
void RectTransform::setOffsetMin(glm::vec2 v) {
    const glm::vec2 delta = v - offsetMin();
    sizeDelta -= delta;
    anchoredPosition += delta * (glm::vec2(1) - pivot);
}

void RectTransform::setOffsetMax(glm::vec2 v) {
    const glm::vec2 delta = v - offsetMax();
    sizeDelta += delta;
    anchoredPosition += delta * pivot;
}

glm::vec3 RectTransform::localScale() const { return transform().localScale(); }
void RectTransform::setLocalScale(const glm::vec3& s) { transform().setLocalScale(s); }

RectTransform* RectTransform::parentRect() const {
    for (GameObject* o = gameObject().parent(); o; o = o->parent())
        if (auto* r = o->getComponent<RectTransform>()) return r;
    return nullptr;
}

// The frame of the parent rectangle. A root canvas, or a widget with no parent rectangle, sits in a
// rectangle covering the screen at the canvas scale.
RectTransform::Frame RectTransform::parentFrame(glm::vec2& parentPivot) const {
    if (RectTransform* p = parentRect()) {
        parentPivot = p->pivot;
        return p->frame();
    }
    const Screen& screen = world().service<Screen>();
    const glm::vec2 pixels(float(screen.width()), float(screen.height()));
    // Zero pivot and zero origin put this rectangle's lower-left corner at the UI-space origin.
    parentPivot = glm::vec2(0);
    return {glm::vec2(0), glm::vec2(1), pixels};
}

// Gives this pivot's place relative to the parent's pivot, in parent units. For a parent 200 wide
// with pivot 0.5, anchors 0 to 0.5 span -100 to 0, and an own pivot of 1 lands on 0 before
// anchoredPosition is added.
glm::vec2 RectTransform::localPositionIn(const Frame& parent, glm::vec2 parentPivot) const {
    const glm::vec2 parentMin = -parentPivot * parent.size;
    const glm::vec2 aMin = parentMin + anchorMin * parent.size;
    const glm::vec2 aMax = parentMin + anchorMax * parent.size;
    return aMin + (aMax - aMin) * pivot + anchoredPosition;
}

RectTransform::Frame RectTransform::frame() const {
    if (const Canvas* c = gameObject().getComponent<Canvas>(); c && !parentRect()) {
        // A root canvas covers the whole screen; its units are screen pixels over the scale factor.
        const Screen& screen = world().service<Screen>();
        const glm::vec2 pixels(float(screen.width()), float(screen.height()));
        const float k = c->scaleFactor();
        // The origin works out to pivot * pixels. At scale factor 2, a 1920-pixel width is 960
        // units.
        return {pixels * 0.5f + (pivot - glm::vec2(0.5f)) * pixels, glm::vec2(k), pixels / k};
    }
    glm::vec2 parentPivot;
    const Frame parent = parentFrame(parentPivot);
    const glm::vec2 s(transform().localScale());
    Frame f;
    // The widget's own scale is left out of its origin, so scaling happens around the pivot and
    // doesn't move it.
    f.origin = parent.origin + parent.scale * localPositionIn(parent, parentPivot);
    f.scale = parent.scale * s;
    // A stretched widget in a 200-wide parent with sizeDelta -20 is 180 wide.
    f.size = (anchorMax - anchorMin) * parent.size + sizeDelta;
    return f;
}

glm::vec2 RectTransform::size() const { return frame().size; }

UiRect RectTransform::rect() const {
    const glm::vec2 s = size();
    return {-pivot * s, (glm::vec2(1) - pivot) * s};
}

glm::vec3 RectTransform::position() const { return {frame().origin, z_}; }

void RectTransform::setPosition(const glm::vec3& p) {
    // Depth is stored first, so it is kept even when the returns below leave the layout unchanged.
    z_ = p.z;
    if (gameObject().getComponent<Canvas>() && !parentRect()) return;   // the screen places a root canvas
    glm::vec2 parentPivot;
    const Frame parent = parentFrame(parentPivot);
    // A parent scaled to zero on an axis maps different local points to one screen point, so the
    // division below has no answer.
    if (parent.scale.x == 0 || parent.scale.y == 0) return;
    const glm::vec2 wanted = (glm::vec2(p) - parent.origin) / parent.scale;
    // anchoredPosition enters the local position as a plain sum, so adding the difference lands
    // the pivot on the wanted point.
    anchoredPosition += wanted - localPositionIn(parent, parentPivot);
}

glm::vec2 RectTransform::screenScale() const { return frame().scale; }

UiRect RectTransform::screenRect() const {
    const Frame f = frame();
    const glm::vec2 a = f.origin + f.scale * (-pivot * f.size);
    const glm::vec2 b = f.origin + f.scale * ((glm::vec2(1) - pivot) * f.size);
    // A negative scale swaps the corners; sorting them keeps min below max, as UiRect's contains
    // and empty expect.
    return {glm::min(a, b), glm::max(a, b)};
}

glm::vec2 RectTransform::screenToLocal(glm::vec2 uiPoint) const {
    const Frame f = frame();
    const glm::vec2 d = uiPoint - f.origin;
    // A widget scaled to nothing has no local points but its pivot.
    return {f.scale.x != 0 ? d.x / f.scale.x : 0.0f, f.scale.y != 0 ? d.y / f.scale.y : 0.0f};
}

glm::vec2 RectTransform::localToScreen(glm::vec2 local) const {
    const Frame f = frame();
    return f.origin + f.scale * local;
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::RectTransform, "RectTransform",
    field("anchorMin", &eng::RectTransform::anchorMin, range(0, 1)),
    field("anchorMax", &eng::RectTransform::anchorMax, range(0, 1)),
    field("pivot", &eng::RectTransform::pivot),
    field("anchoredPosition", &eng::RectTransform::anchoredPosition),
    field("sizeDelta", &eng::RectTransform::sizeDelta));
