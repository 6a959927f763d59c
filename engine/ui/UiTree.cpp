/*
 * Lists the graphics to draw by picking the enabled root canvases, sorting them and walking the
 * objects below each one. The later a graphic is appended, the higher it lies.
 */
#include "engine/ui/UiTree.hpp"

#include <algorithm>

#include "engine/scene/World.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"

namespace eng {

namespace {

// A canvas below another is reached by its ancestor's walk; taking it as a root too would list its
// graphics twice.
bool isRootCanvas(const Canvas& c) {
    for (const GameObject* p = c.gameObject().parent(); p; p = p->parent())
        if (p->getComponent<Canvas>()) return false;
    return true;
}

void walk(const GameObject& o, std::vector<Graphic*>& out) {
    // Stops the whole branch, not just this object.
    if (!o.activeInHierarchy()) return;
    for (Graphic* g : o.getComponents<Graphic>())
        if (g->enabled()) out.push_back(g);
    for (const GameObject* child : o.children()) walk(*child, out);
}

} // namespace

std::vector<Graphic*> graphicsInDrawOrder(World& world) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : world.findObjectsOfType<Canvas>())
        if (c->enabled() && isRootCanvas(*c)) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<Graphic*> out;
    for (const Canvas* c : canvases) walk(c->gameObject(), out);
    return out;
}

} // namespace eng
