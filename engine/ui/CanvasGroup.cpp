/*
 * Answers what the canvas groups over an object add up to by walking from the object to its root
 * on every query. The three queries share that walk and differ only in how they combine the
 * groups: a product for alpha, a logical and for the flags.
 */
#include "engine/ui/CanvasGroup.hpp"

#include "engine/scene/Codec.hpp"

namespace eng {

namespace {
template <class F> void eachGroup(const GameObject& o, F&& f) {
    for (const GameObject* p = &o; p; p = p->parent()) {
        for (CanvasGroup* g : p->getComponents<CanvasGroup>()) {
            // Skipped before its ignoreParentGroups is looked at, so a disabled group can't cut
            // off the ones above.
            if (!g->enabled()) continue;
            f(*g);
            // Tested after the call, so the group that ends the walk still counts itself.
            if (g->ignoreParentGroups) return;
        }
    }
}
} // namespace

float CanvasGroup::alphaAt(const GameObject& o) {
    // Stays 1 without groups; two nested groups at 0.5 give 0.25.
    float a = 1;
    eachGroup(o, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool CanvasGroup::interactableAt(const GameObject& o) {
    bool on = true;
    eachGroup(o, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

bool CanvasGroup::blocksRaycastsAt(const GameObject& o) {
    bool on = true;
    eachGroup(o, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
    return on;
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::CanvasGroup, "CanvasGroup",
    field("alpha", &eng::CanvasGroup::alpha, range(0, 1)),
    field("interactable", &eng::CanvasGroup::interactable),
    field("blocksRaycasts", &eng::CanvasGroup::blocksRaycasts),
    field("ignoreParentGroups", &eng::CanvasGroup::ignoreParentGroups));
