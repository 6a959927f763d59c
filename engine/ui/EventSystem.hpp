#pragma once
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Ref.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace eng {

class Component;
class Graphic;

// Turns the input service's fingers into pointer events on widgets, once a frame after the frame
// hooks (so a handler's effect is seen by the next frame's physics steps and frame hooks). Made by
// the first Canvas of a world.
//
// Hit test: the topmost graphic (last in drawing order, UiTree.hpp) whose screen rectangle holds the
// point, among enabled graphics with raycastTarget on active objects that no canvas group above
// lets the pointer through (CanvasGroup::blocksRaycasts false). A widget scaled to zero has an empty
// rectangle and is never hit.
//
// For every finger, independently:
//   goes down   the nearest PointerDownHandler at or above the hit graphic gets onPointerDown, and
//               its object becomes the press (else the nearest PointerClickHandler's object does).
//               The nearest DragHandler and PointerClickHandler are remembered for this finger.
//   moves       the remembered DragHandler gets onBeginDrag on the first move, then onDrag.
//   goes up     the press object's PointerUpHandlers get onPointerUp; then, when the graphic now under
//               the finger leads to the same PointerClickHandler, it gets onPointerClick; then the
//               DragHandler gets onEndDrag if a drag began. A cancelled touch gets no click.
// A finger that goes down and up within one frame is a tap: down, up and click at once.
class EventSystem : public WorldService {
public:
    explicit EventSystem(World& world);

    Graphic* raycast(glm::vec2 uiPoint) const;   // the topmost hit graphic, or null
    // Is any finger (or, with an id, that finger) over a widget that the pointer can hit?
    bool isPointerOverElement() const;
    bool isPointerOverElement(int fingerId) const;
    GameObject* pressedObject(int fingerId) const;   // what the finger is holding, or null

    void afterFrameHooks(float dt) override;
    void processFingers();   // the pointer pass; the world runs it, tests may run it directly

private:
    struct Press {
        Ref<GameObject> pressObject;
        Ref<Component> click;
        Ref<Component> drag;
        glm::vec2 pressPosition{0};
        glm::vec2 lastPosition{0};
        bool dragging = false;
        bool seen = false;
    };
    void press(int id, glm::vec2 at);
    void move(int id, glm::vec2 at);
    void release(int id, glm::vec2 at, bool cancelled);
    PointerEvent event(int id, const Press& p, glm::vec2 at) const;

    World& world_;
    std::map<int, Press> presses_;
};

} // namespace eng
