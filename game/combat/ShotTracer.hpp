#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace eng {
class LineRenderer;
}

// The visible line of a shot: show() draws the object's line from the muzzle to where the shot
// lands, and it goes out again `seconds` later. For guns that are not a unit's hand weapon (the
// police car's, the van's rear guns); the line lies flat like every line the renderer draws.
class ShotTracer : public eng::Component {
public:
    float seconds = 0.08f;

    void show(const glm::vec3& from, const glm::vec3& to);
    bool shown() const { return left_ > 0; }

protected:
    void onStart() override;
    void onLateFrame() override;

private:
    eng::LineRenderer* line();
    float left_ = 0;
};
