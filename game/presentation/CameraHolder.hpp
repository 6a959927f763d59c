#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"

namespace eng {
class Camera;
class ParticleEffect;
} // namespace eng

// The camera rig. Every physics step the rig's object moves after `target` (the boss on foot, the van
// while driving) and the camera, a child of the rig, eases toward a placement relative to it: a local
// position, local Euler angles and a field of view. The placement comes from the record of the playing
// state (Playing, Eol, Winning, Losing) at that record's stepCount; in any other state (Idle before the
// first move) the rig follows but the camera keeps its placement.
//
// The boss sets playingTransformState.stepCount: 0 on foot outside, 1 in the van, 2 inside the mansion.
// The van turns the rig's own rotation while driving; the boss turns it back when he gets out.
class CameraHolder : public eng::Component {
public:
    struct CameraTransformStates {
        std::string cameraState;                 // a label for the level designer
        int stepCount = 0;
        std::vector<glm::vec3> positionSteps;    // camera local position per step
        std::vector<glm::vec3> rotationSteps;    // camera local Euler angles per step, degrees
        std::vector<float> fieldOfViewSteps;     // vertical, degrees
        std::vector<float> smoothTimes;          // approach rate per second
    };

    static CameraHolder* instance;

    eng::Ref<eng::Camera> mainCamera;            // empty: the main camera, taken at creation
    bool isFollowing = false;
    float followingSmoothTime = 0;               // share of the way to the target per physics step
    CameraTransformStates playingTransformState;
    bool isEolAvailable = false;                 // the availability flags are for the designer only
    CameraTransformStates eolTransformState;
    bool isWinningAvailable = false;
    CameraTransformStates winningTransformState;
    bool isLosingAvailable = false;
    CameraTransformStates losingTransformState;
    eng::Ref<eng::ParticleEffect> windSpeed;
    eng::Ref<eng::Transform> target;

    void SetTarget(eng::Transform* _target) { target.reset(_target); }
    // Shakes the camera's local position: vibrato 10, fading out.
    void CameraShake(float Duration, float Intensity);

    ~CameraHolder() override;

protected:
    void onCreate() override;
    void onStart() override;
    void onPhysicsStep() override;
    void onDestroy() override;

private:
    const CameraTransformStates* activeRecord() const;
};

GETAWAY_RECORD(CameraHolder::CameraTransformStates,
    field("cameraState", &CameraHolder::CameraTransformStates::cameraState),
    field("stepCount", &CameraHolder::CameraTransformStates::stepCount, range(0, 1e6)),
    field("positionSteps", &CameraHolder::CameraTransformStates::positionSteps),
    field("rotationSteps", &CameraHolder::CameraTransformStates::rotationSteps),
    field("fieldOfViewSteps", &CameraHolder::CameraTransformStates::fieldOfViewSteps, range(1, 179)),
    field("smoothTimes", &CameraHolder::CameraTransformStates::smoothTimes, range(0, 3600)));
