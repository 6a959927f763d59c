#pragma once
#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/SceneEvent.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace eng {

class RectTransform;

// A value between minValue and maxValue shown as a fill and a handle. The fill rectangle's anchors
// are set to cover the fraction of its parent (0..1 along the direction); the handle's anchors sit at
// the fraction. setValue clamps (and rounds with wholeNumbers) and invokes onValueChanged when the
// value changes; the look follows every frame, so a value written directly shows too. An
// interactable slider follows a finger pressed and dragged on it.
class Slider : public Component, public PointerDownHandler, public DragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    bool interactable = true;
    SceneEvent onValueChanged;

    void setValue(float v);
    float normalizedValue() const;
    void refresh();   // applies the value to the fill and the handle now

    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;

protected:
    void onCreate() override { refresh(); }
    void onLateFrame() override { refresh(); }

private:
    void follow(const PointerEvent& e);
    float clampValue(float v) const;
};

} // namespace eng

GETAWAY_ENUM(eng::Slider::Direction, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom");
