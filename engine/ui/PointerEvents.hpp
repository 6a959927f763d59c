#pragma once
#include <glm/glm.hpp>

namespace eng {

class GameObject;

// What the event system tells a widget about one finger. Positions are UI space (UiSpace.hpp).
struct PointerEvent {
    int fingerId = 0;
    glm::vec2 position{0};
    glm::vec2 pressPosition{0};   // where the finger went down
    glm::vec2 delta{0};           // since this finger's previous event
    GameObject* pressed = nullptr;   // the object that took the press, if any
};

// A component that implements one of these hears the matching pointer event when a finger acts on
// its object's graphic or on a graphic of one of its descendants (the nearest handler up the tree
// takes the event). EventSystem.hpp gives the rules.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEvent& e) = 0;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEvent& e) = 0;
};

class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onBeginDrag(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent& e) = 0;
    virtual void onEndDrag(const PointerEvent&) {}
};

} // namespace eng
