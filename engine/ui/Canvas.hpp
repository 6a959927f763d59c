#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"

namespace eng {

// The root of a screen-space widget tree. The object also carries a RectTransform; a root canvas
// covers the whole screen, and its children are laid out in canvas units (screen pixels divided by
// the scale factor of a CanvasScaler on the same object, 1 without one). Canvases with a higher
// sortingOrder are drawn over, and hit before, lower ones; equal orders go by creation.
//
// Drawing a canvas (what the renderer does, and what collectUiDrawList in UiDrawList.hpp returns):
// walk the canvas's object tree depth first, a parent before its children and children in order,
// skipping inactive objects; every enabled Image or Text met is drawn over everything before it,
// in its RectTransform's screenRect(), with its colour's alpha multiplied by CanvasGroup::alphaAt.
class Canvas : public Component {
public:
    int sortingOrder = 0;

    float scaleFactor() const;

protected:
    void onCreate() override;
};

// Scales a canvas so that a layout made for the reference resolution fits the screen.
//   ConstantPixelSize:   scaleFactor as set.
//   ScaleWithScreenSize: the factor blends between width / reference width (match 0) and
//                        height / reference height (match 1), geometrically, as layouts expect.
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1;
    glm::vec2 referenceResolution{720, 1280};
    float matchWidthOrHeight = 0;

    float factorFor(glm::vec2 screenPixels) const;
};

} // namespace eng
