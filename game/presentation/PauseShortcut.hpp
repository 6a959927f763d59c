#pragma once
#include <string>

#include "engine/scene/Component.hpp"

namespace eng {
class Button;
} // namespace eng

// A key that does what the pause and resume buttons do, for the desktop: with `pausePanel` hidden it
// clicks `pauseButton`, with it shown `resumeButton`. Clicking runs the buttons' own scene events, so
// the key and a finger cannot disagree about what pausing means.
class PauseShortcut : public eng::Component {
public:
    std::string key = "Escape";
    eng::Ref<eng::GameObject> pausePanel;
    eng::Ref<eng::Button> pauseButton;
    eng::Ref<eng::Button> resumeButton;

protected:
    void onFrame() override;
};
