#pragma once
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace eng {

class Image;

// A bar whose fill (0..1) glides to a target: setTarget starts a move from the fill shown now to the
// target that takes `duration` seconds of scaled time (eased out); setFillNow jumps. The fill drives
// `bar`: a Filled image shows it as its fill amount, any other image as the right edge of its
// rectangle (anchorMax.x = fill, so the bar's rectangle should stretch from anchor x 0).
class ProgressBar : public Component {
public:
    Ref<Image> bar;
    float initialFill = 1;
    float duration = 0.3f;

    void setTarget(float fill);      // clamped to 0..1
    void setFillNow(float fill);     // clamped to 0..1; also the target
    float targetFill() const { return target_; }
    float fill() const { return fill_; }
    bool isMoving() const { return fill_ != target_; }

protected:
    void onCreate() override;
    void onFrame() override;

private:
    void apply();
    float fill_ = 1, target_ = 1, from_ = 1, elapsed_ = 0;
};

} // namespace eng
