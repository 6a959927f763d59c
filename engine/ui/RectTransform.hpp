#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"
#include "engine/ui/UiSpace.hpp"

namespace eng {

// The rectangle of a UI widget, laid out inside the rectangle of its parent (the nearest ancestor
// with a RectTransform; the root canvas covers the screen). Coordinates are UI space (UiSpace.hpp).
//
//   anchorMin, anchorMax  corners of the anchor box, as fractions of the parent rectangle
//                         (equal anchors: a point; different: the box stretches with the parent)
//   pivot                 the rectangle's own reference point, as a fraction of its size
//   anchoredPosition      the pivot's offset from the anchor reference point (the anchor box point
//                         at the pivot's fractions)
//   sizeDelta             size minus the anchor box's size (with equal anchors: the size itself)
//   scale                 the object's transform local scale (x, y); (0, 0, 0) hides a widget
//
// Local points are relative to the pivot, in the widget's own units (before its scale). A point at
// local p lies on the screen at position() + screenScale() * p. The layout is computed when asked:
// there is nothing to refresh after changing a field.
class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0};
    glm::vec2 sizeDelta{100};

    // Offsets of the lower-left and upper-right corners from their anchors.
    glm::vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    glm::vec2 offsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1) - pivot); }
    void setOffsetMin(glm::vec2 v);
    void setOffsetMax(glm::vec2 v);

    glm::vec3 localScale() const;
    void setLocalScale(const glm::vec3& s);

    RectTransform* parentRect() const;   // the nearest ancestor's RectTransform, or null
    glm::vec2 size() const;              // in own units
    UiRect rect() const;                 // in local units: from -pivot * size to (1 - pivot) * size

    // World placement: the pivot's screen point (UI space). z is carried along for callers that
    // place widgets at projected points (depth); the layout ignores it.
    glm::vec3 position() const;
    void setPosition(const glm::vec3& p);   // moves anchoredPosition so that the pivot lands on p
    glm::vec2 screenScale() const;          // own units to screen pixels, all scales and the canvas's
    UiRect screenRect() const;              // the rectangle on the screen (UI space)

    glm::vec2 screenToLocal(glm::vec2 uiPoint) const;   // a screen point as a local point
    glm::vec2 localToScreen(glm::vec2 local) const;
    bool containsScreenPoint(glm::vec2 uiPoint) const { return screenRect().contains(uiPoint); }

private:
    struct Frame {
        glm::vec2 origin{0};   // screen point of the pivot
        glm::vec2 scale{1};    // own units to pixels
        glm::vec2 size{0};     // own units
    };
    Frame frame() const;
    Frame parentFrame(glm::vec2& parentPivot) const;
    glm::vec2 localPositionIn(const Frame& parent, glm::vec2 parentPivot) const;
    float z_ = 0;
};

} // namespace eng
