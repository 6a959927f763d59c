#pragma once
#include "engine/scene/Component.hpp"
#include "engine/scene/SceneEvent.hpp"

namespace eng {

// Calls its scene event on the first frame and then every `everyFrames` frames, for work the level
// data wants done now and then rather than every frame (switching far scenery off, say).
class RepeatingEvent : public Component {
public:
    int everyFrames = 30;   // 1 or less: every frame
    SceneEvent onRepeat;

protected:
    void onFrame() override;

private:
    int wait_ = 0;
};

} // namespace eng
