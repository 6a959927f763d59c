#pragma once
#include "engine/scene/Component.hpp"
#include "engine/scene/Routine.hpp"

namespace eng {
class ClipPlayer;
class Text;
}

// The level read-out of the individual layout: the text "Lv:12".
class MainCanvasIndivisualLevel : public eng::Component {
public:
    eng::Ref<eng::Text> levelText;
    eng::Ref<eng::Text> scoreText;
    eng::Ref<eng::ClipPlayer> scoreAnimation;

protected:
    void onStart() override { startRoutine(startingRoutine()); }

private:
    eng::Routine startingRoutine();
};
