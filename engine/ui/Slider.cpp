/*
 * Maps a number in a range to anchor positions for a fill and a handle, and maps a pointer
 * position back to that number. Both ways take their axis and sense from layout, so the drawn
 * fraction and the touched fraction agree. A press or drag goes through follow to setValue, which
 * clamps, stores, redraws and then reports a change. The look depends only on the current fields,
 * so refresh can be repeated at any time.
 */
#include "engine/ui/Slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

namespace {
struct Layout {
    int axis;        // 0: x, 1: y
    bool reversed;   // the value grows towards the axis's minimum
};
Layout layout(Slider::Direction d) {
    using D = Slider::Direction;
    return {d == D::LeftToRight || d == D::RightToLeft ? 0 : 1, d == D::RightToLeft || d == D::TopToBottom};
}
} // namespace

float Slider::clampValue(float v) const {
    // std::clamp needs its bounds in order, so a range with minValue above maxValue is sorted
    // first.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) {
    v = clampValue(v);
    const bool changed = v != value;
    value = v;
    // Redrawn before the event, so listeners find the fill and handle already at the new value.
    refresh();
    if (changed) onValueChanged.invoke();
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // A descending range works too: from 10 to 0, the value 4 gives (4 - 10) / (0 - 10) = 0.6.
    return std::clamp((clampValue(value) - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::refresh() {
    const float n = normalizedValue();
    const auto [axis, reversed] = layout(direction);
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin = glm::vec2(0);
        f->anchorMax = glm::vec2(1);
        // The reversed fill grows from the far edge: n = 0.25 covers 0.75 to 1.
        if (reversed) f->anchorMin[axis] = 1 - n;
        else f->anchorMax[axis] = n;
    }
    if (RectTransform* h = handleRect.get()) {
        h->anchorMin = glm::vec2(0);
        h->anchorMax = glm::vec2(1);
        h->anchorMin[axis] = h->anchorMax[axis] = reversed ? 1 - n : n;
    }
}

void Slider::follow(const PointerEvent& e) {
    if (!interactable || !CanvasGroup::interactableAt(gameObject())) return;
    // Along the area the fill moves in: the fill's parent, else the slider itself.
    const RectTransform* area = fillRect ? fillRect->parentRect() : nullptr;
    if (!area) area = getComponent<RectTransform>();
    if (!area) return;
    const auto [axis, reversed] = layout(direction);
    const UiRect r = area->rect();
    const float length = r.size()[axis];
    if (length <= 0) return;
    // Local points count from the pivot, so r.min is subtracted: with length 200 and a centred
    // pivot, local 50 gives (50 + 100) / 200 = 0.75.
    float n = std::clamp((area->screenToLocal(e.position)[axis] - r.min[axis]) / length, 0.0f, 1.0f);
    if (reversed) n = 1 - n;
    setValue(minValue + n * (maxValue - minValue));
}

void Slider::onPointerDown(const PointerEvent& e) { follow(e); }
void Slider::onDrag(const PointerEvent& e) { follow(e); }

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::Slider, "Slider",
    field("minValue", &eng::Slider::minValue),
    field("maxValue", &eng::Slider::maxValue),
    field("wholeNumbers", &eng::Slider::wholeNumbers),
    field("value", &eng::Slider::value),
    field("direction", &eng::Slider::direction),
    field("fillRect", &eng::Slider::fillRect),
    field("handleRect", &eng::Slider::handleRect),
    field("interactable", &eng::Slider::interactable),
    field("onValueChanged", &eng::Slider::onValueChanged));
