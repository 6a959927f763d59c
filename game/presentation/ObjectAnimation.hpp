#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"

// Swings an object back and forth along chosen local axes and spins a target, for lively scenery.
class ObjectAnimation : public eng::Component {
public:
    bool isMoving = false;
    bool isRotating = false;
    eng::Ref<eng::Transform> target;   // own transform when empty
    bool isRandomMovement = false;
    float movingSpeed = 0;             // one full back-and-forth takes 2 / movingSpeed seconds
    bool isMovingX = false, isMovingY = false, isMovingZ = false;
    float movingLengthX = 0, movingLengthY = 0, movingLengthZ = 0;
    float roatatingSpeed = 50;         // degrees per second
    glm::vec3 rotatingDirection{0};    // spin axis in the target's local space

protected:
    void onStart() override;
    void onFrame() override;

private:
    void swing();
    void spin();
};
