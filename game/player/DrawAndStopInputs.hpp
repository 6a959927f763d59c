#pragma once
#include "engine/scene/Component.hpp"

class NavmeshPathDraw;

// Two desktop keys for trying the route line out: S stops it, A draws it again.
class DrawAndStopInputs : public eng::Component {
public:
    eng::Ref<NavmeshPathDraw> navmeshDraw;

protected:
    void onFrame() override;
};
