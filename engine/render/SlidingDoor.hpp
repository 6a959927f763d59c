#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"

namespace eng {

// A door that slides open and shut on the triggers "isOpening" and "isClosing" of the Animator on
// its object or the nearest one above it (the van's body). Open, it sits `openOffset` (local units)
// from where the scene put it; it takes `seconds` of scaled time to move either way, eased.
class SlidingDoor : public Component {
public:
    glm::vec3 openOffset{0, 0, -1.2f};
    float seconds = 0.5f;

    bool isOpen() const { return target_ > 0.5f; }
    float openness() const { return amount_; }   // 0 shut .. 1 open

protected:
    void onStart() override;
    void onLateFrame() override;

private:
    glm::vec3 closed_{0};
    float amount_ = 0, target_ = 0;
};

} // namespace eng
