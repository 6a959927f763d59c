#pragma once
#include "engine/scene/Component.hpp"

// A tuning aid: logs, every frame, the distance from its object to the van in world space and
// between their local positions.
class DistanecCalculator : public eng::Component {
protected:
    void onFrame() override;
};
