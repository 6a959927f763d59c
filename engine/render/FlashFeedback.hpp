#pragma once
#include "engine/render/FeedbackPlayer.hpp"

namespace eng {

class FullScreenFlash;

// Plays a FullScreenFlash (the renderer draws it over the picture, under the HUD).
class FlashFeedback : public FeedbackPlayer {
public:
    Ref<FullScreenFlash> flash;   // empty: the one on this object

    void play() override;
};

} // namespace eng
