/*
 * Flattens the widgets into self-contained drawing items. The order comes from graphicsInDrawOrder
 * and is kept, since items are only skipped, not moved. Each item gets its rectangle flipped to y
 * down and its final colour, then the fields of its kind; a graphic that is neither an image nor a
 * text gives no item.
 */
#include "engine/ui/UiDrawList.hpp"

#include <algorithm>

#include "engine/scene/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiTree.hpp"

namespace eng {

namespace {

// A button switched off is drawn dimmed and see-through, so that a player sees it cannot be pressed.
// Only the button's own graphic changes: its label stays readable.
Color dimmedIfOff(const Graphic& g, Color c) {
    const Button* b = g.gameObject().getComponent<Button>();
    // Reads the button's own flag, so a canvas group above does not dim it here.
    if (!b || b->interactable) return c;
    return {c.r * kOffButtonShade, c.g * kOffButtonShade, c.b * kOffButtonShade, c.a * kOffButtonAlpha};
}

} // namespace

std::vector<UiDrawItem> collectUiDrawList(World& world) {
    std::vector<UiDrawItem> out;
    for (Graphic* g : graphicsInDrawOrder(world)) {
        const RectTransform* r = g->rectTransform();
        if (!r) continue;
        const UiRect ui = r->screenRect();
        if (ui.empty()) continue;
        UiDrawItem item;
        item.object = &g->gameObject();
        // The top edge in UI space is max.y: on a screen 1080 high, y from 100 to 300 becomes 780
        // to 980.
        const glm::vec2 topLeft = screenPointFromUi(world, {ui.min.x, ui.max.y});
        item.rect = {topLeft, topLeft + ui.size()};
        item.color = dimmedIfOff(*g, g->color);
        item.color.a *= CanvasGroup::alphaAt(g->gameObject());
        // Tested after the group's alpha is applied, so a fully faded group drops its graphics
        // too.
        if (item.color.a <= 0) continue;
        if (auto* image = dynamic_cast<const Image*>(g)) {
            item.kind = UiDrawItem::Kind::Image;
            item.sprite = image->sprite;
            item.imageType = image->type;
            item.fillMethod = image->fillMethod;
            item.fillOrigin = image->fillOrigin;
            item.fillClockwise = image->fillClockwise;
            item.fillAmount = std::clamp(image->fillAmount, 0.0f, 1.0f);
        } else if (auto* text = dynamic_cast<const Text*>(g)) {
            if (text->text.empty()) continue;
            item.kind = UiDrawItem::Kind::Text;
            item.text = text->text;
            // A fontSize of 24 at a vertical scale of 1.5 gives 36 pixels.
            item.fontSize = float(text->fontSize) * r->screenScale().y;
            item.alignment = text->alignment;
        } else {
            continue;
        }
        out.push_back(std::move(item));
    }
    return out;
}

} // namespace eng
