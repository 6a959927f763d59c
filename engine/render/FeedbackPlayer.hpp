#pragma once
#include "engine/scene/Component.hpp"

namespace eng {

// A prepared screen effect that plays with one call: ShakeFeedback (a camera shake) and FlashFeedback
// (a full-screen hit flash). Game code holds a Ref<FeedbackPlayer> set in the level data and calls
// play(); what the effect looks like is the player's own scene-set fields.
class FeedbackPlayer : public Component {
public:
    virtual void play() = 0;
};

} // namespace eng
