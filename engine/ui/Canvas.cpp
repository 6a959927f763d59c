/*
 * Works out how many screen pixels one canvas unit takes. The canvas reads the current screen size
 * on each call and hands it to the scaler on its own object, which does the arithmetic without
 * keeping a result; a missing or disabled scaler means 1.
 */
#include "engine/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/Codec.hpp"
#include "engine/services/Screen.hpp"
#include "engine/ui/EventSystem.hpp"

GETAWAY_ENUM(eng::CanvasScaler::ScaleMode, "ConstantPixelSize", "ScaleWithScreenSize");

namespace eng {

float Canvas::scaleFactor() const {
    const CanvasScaler* s = gameObject().getComponent<CanvasScaler>();
    if (!s || !s->enabled()) return 1;
    const Screen& screen = world().service<Screen>();
    return s->factorFor({float(screen.width()), float(screen.height())});
}

// A world with a canvas has an event system.
void Canvas::onCreate() { world().service<EventSystem>(); }

float CanvasScaler::factorFor(glm::vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    // The ratios below need positive sizes for the division and the logarithm, so an empty screen
    // or reference falls back to 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const float w = std::log2(screen.x / referenceResolution.x);
    const float h = std::log2(screen.y / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending the exponents gives a geometric mean: a 1440x1280 screen on a 720x1280 reference
    // has w = 1 and h = 0, so a match of 0.5 yields about 1.41, not 1.5.
    return std::exp2(w + (h - w) * m);
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::Canvas, "Canvas", field("sortingOrder", &eng::Canvas::sortingOrder));
GETAWAY_COMPONENT_NAMED(eng::CanvasScaler, "CanvasScaler",
    field("uiScaleMode", &eng::CanvasScaler::uiScaleMode),
    field("scaleFactor", &eng::CanvasScaler::scaleFactor, range(0.01, 100)),
    field("referenceResolution", &eng::CanvasScaler::referenceResolution, range(1, 100000)),
    field("matchWidthOrHeight", &eng::CanvasScaler::matchWidthOrHeight, range(0, 1)));
