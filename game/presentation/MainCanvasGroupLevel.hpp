#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/Routine.hpp"

namespace eng {
class ClipPlayer;
class Slider;
class Text;
}

// The level read-out of the group layout: a row of indicators numbered from the group's first level
// (passed, current and coming levels look different), the text "Lv 12" of the level reached
// (levelNoText, which counts on after the last town), and a slider that follows
// the boss's progress along the level (his z, over the level controller's levelBarRange).
class MainCanvasGroupLevel : public eng::Component {
public:
    std::vector<std::string> levelImages;   // sprites: 0 passed, 1 current, 2 coming
    std::vector<eng::Ref<eng::GameObject>> levelIndicator;
    eng::Ref<eng::Text> levelText;
    eng::Ref<eng::Slider> levelBar;
    eng::Ref<eng::Text> scoreText;
    eng::Ref<eng::ClipPlayer> scoreAnimation;

protected:
    void onStart() override { startRoutine(startingRoutine()); }
    void onFrame() override;

private:
    eng::Routine startingRoutine();
    void colourIndicators();
};
