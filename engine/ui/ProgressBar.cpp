/*
 * Setters record a start, a target and a clock that onFrame advances until fill and target match,
 * each change reaching the bar image through apply.
 */
#include "engine/ui/ProgressBar.hpp"

#include <algorithm>

#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

void ProgressBar::onCreate() { setFillNow(initialFill); }

void ProgressBar::setTarget(float f) {
    target_ = std::clamp(f, 0.0f, 1.0f);
    // Starting from the fill shown now lets a new target interrupt a move without a jump.
    from_ = fill_;
    elapsed_ = 0;
    // With fill and target equal, onFrame returns before dividing by this duration.
    if (duration <= 0) fill_ = target_;
    apply();
}

void ProgressBar::setFillNow(float f) {
    fill_ = target_ = from_ = std::clamp(f, 0.0f, 1.0f);
    elapsed_ = 0;
    apply();
}

void ProgressBar::onFrame() {
    if (fill_ == target_) return;
    elapsed_ += world().time().deltaTime;
    const float u = std::clamp(elapsed_ / duration, 0.0f, 1.0f);
    const float eased = 1 - (1 - u) * (1 - u);
    // Halfway from 1 to 0, u = 0.5 gives eased = 0.75 and fill 0.25. The end assigns the target
    // itself, as rounding could keep the two from comparing equal.
    fill_ = u >= 1 ? target_ : from_ + (target_ - from_) * eased;
    apply();
}

void ProgressBar::apply() {
    Image* image = bar.get();
    if (!image) return;
    if (image->type == Image::Type::Filled) {
        image->fillAmount = fill_;
    } else if (auto* r = image->rectTransform()) {
        r->anchorMax.x = fill_;
    }
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::ProgressBar, "ProgressBar",
    field("bar", &eng::ProgressBar::bar),
    field("initialFill", &eng::ProgressBar::initialFill, range(0, 1)),
    field("duration", &eng::ProgressBar::duration, range(0, 3600)));
