#pragma once
#include "engine/scene/Component.hpp"

// Spins an obstacle about its local up axis.
class moveObstacle : public eng::Component {
public:
    float speed = 5;   // degrees per second

protected:
    void onFrame() override;
};
