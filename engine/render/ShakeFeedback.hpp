#pragma once
#include "engine/render/FeedbackPlayer.hpp"

namespace eng {

// Shakes a transform's local position through the tween service: `vibrato` moves a second to random
// points up to `strength` away, fading out over `duration` seconds of game time, and ends where it
// started. Playing again while a shake runs first puts the transform back, so shakes never drift.
class ShakeFeedback : public FeedbackPlayer {
public:
    Ref<Transform> target;     // empty: this object's own transform
    float duration = 0.3f;
    float strength = 0.4f;
    int vibrato = 10;
    bool fadeOut = true;

    void play() override;
};

} // namespace eng
