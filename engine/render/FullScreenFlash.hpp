#pragma once
#include "engine/scene/Color.hpp"
#include "engine/scene/Component.hpp"

namespace eng {

// A flash of colour over the whole picture (under the HUD) that fades out over `duration` seconds of
// unscaled time, so that it also fades while the game is paused. The hit-flash feedback plays it.
class FullScreenFlash : public Component {
public:
    Color color{1, 0.1f, 0.1f, 0.45f};   // alpha: the opacity at the start of the flash
    float duration = 0.3f;

    void play();
    bool isPlaying() const { return playing_; }
    // Opacity now: color.a at the start, falling linearly to 0.
    float opacity() const;

protected:
    void onFrame() override;

private:
    bool playing_ = false;
    float age_ = 0;
};

} // namespace eng
