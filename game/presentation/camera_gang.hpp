#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"

namespace eng {
class Animator;
} // namespace eng

// A keyboard orbit camera for looking at characters, on the camera's own object. A and D turn it
// round `Target`, W and S zoom in and out (between 2 and 14), Q and E tilt it (between 10 and 75
// degrees); it glides to its orbit point and looks at a smoothed point above the target.
//
// Its public operations drive every character animation of the scene at once and are meant for the
// buttons of a viewing scene: the animators are collected when the camera starts. Layers: 1 aim,
// 2 damage, 3 fire.
class camera_gang : public eng::Component {
public:
    eng::Ref<eng::Transform> Target;
    float zOffset = 0;
    float Distance = 4.5f;
    float ZoomStep = 1;           // units per second
    float MoveSpeed = 5;          // units per second
    float Pitch = 30;             // degrees
    float yaw = 45;               // degrees
    float TargetMoveSpeed = 3;    // units per second
    float RotateSpeed = 60;       // degrees per second
    std::vector<eng::Ref<eng::Animator>> animator;
    glm::vec3 TargetPos{0};
    glm::vec3 LookPoint{0};
    bool firing = false;
    bool damage = false;
    float damageTimer = 0;        // game time at which the damage layer goes off

    void InverseAnimBool(const std::string& s);
    void SetAnimTrigger(const std::string& s);
    void SetAnimWalk();
    void SetAnimRun();
    void SetAnimSprint();
    void SetVerticalAim(float x);
    void SetHorizontalAim(float x);
    void SetAimWeight(float x);
    void SetFireBurst();
    void SetDeath();
    void SetDamage();

protected:
    void onStart() override;
    void onLateFrame() override;

private:
    glm::vec3 orbitPoint() const;
    // Flips `flipped` and clears the other two of walk, run and sprint.
    void setGait(const char* flipped, const char* off1, const char* off2);
    void endDamage();
    void keys(float dt);
};
