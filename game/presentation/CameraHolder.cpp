/*
 * Eases the camera rig and its camera in fixed physics steps. Creation publishes the instance and
 * settles which camera is used, start picks the target, and from then on onPhysicsStep does the
 * moving, asking activeRecord for the placement anew each step. The two motions are independent:
 * without a target only the rig stands still, and without a record or camera only the easing is
 * skipped.
 */
#include "game/presentation/CameraHolder.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/World.hpp"
#include "engine/tween/Tweens.hpp"
#include "game/player/PlayerController.hpp"
#include "game/state/GameManager.hpp"

CameraHolder* CameraHolder::instance = nullptr;

CameraHolder::~CameraHolder() {
    // Cleared only while it still points here, so a rig that goes away late cannot wipe the
    // pointer of one created after it.
    if (instance == this) instance = nullptr;
}

void CameraHolder::onDestroy() {
    if (instance == this) instance = nullptr;
}

void CameraHolder::onCreate() {
    instance = this;
    if (!mainCamera) mainCamera.reset(eng::Camera::main(world()));
}

void CameraHolder::onStart() {
    // The player replaces a target set in the scene data; with no player, that target stays.
    if (PlayerController::instance) target.reset(&PlayerController::instance->transform());
}

const CameraHolder::CameraTransformStates* CameraHolder::activeRecord() const {
    if (!GameManager::instance) return nullptr;
    switch (GameManager::instance->playingState) {
    case GameManager::PlayingState::Playing: return &playingTransformState;
    case GameManager::PlayingState::Eol: return &eolTransformState;
    case GameManager::PlayingState::Winning: return &winningTransformState;
    case GameManager::PlayingState::Losing: return &losingTransformState;
    default: return nullptr;
    }
}

// The turn from `current` to `target` the short way round, in (-180, 180].
static float shortTurn(float current, float target) {
    float d = target - current;
    // Wraps the difference into one turn: from 350 to 10 it is -340, which becomes 20; from 10 to
    // 350 it is 340, which the next line makes -20. The clamp holds rounding inside the range.
    d = std::clamp(d - std::floor(d / 360) * 360, 0.0f, 360.0f);
    return d > 180 ? d - 360 : d;
}

void CameraHolder::onPhysicsStep() {
    if (isFollowing && target) {
        const glm::vec3 p = transform().position();
        // A share per step, not per second: at 0.1 a gap of 10 shrinks to 9, then 8.1, so the
        // follow speed depends on the step rate. The clamp prevents overshooting.
        transform().setPosition(p + (target->position() - p) * std::clamp(followingSmoothTime, 0.0f, 1.0f));
    }

    const CameraTransformStates* record = activeRecord();
    if (!record || !mainCamera) return;
    const auto i = static_cast<std::size_t>(record->stepCount);
    // The sign is tested on the int, before the cast value counts; each list is checked because
    // their lengths may differ.
    if (record->stepCount < 0 || i >= record->positionSteps.size() || i >= record->rotationSteps.size() ||
        i >= record->fieldOfViewSteps.size() || i >= record->smoothTimes.size())
        return;   // level data without a placement for this step

    // A rate of 5 with a 0.02 s step gives t = 0.1; large products stop at 1, which lands exactly
    // on the placement.
    const float t = std::clamp(record->smoothTimes[i] * world().time().fixedDeltaTime, 0.0f, 1.0f);
    eng::Transform& cam = mainCamera->transform();
    const glm::vec3 pos = cam.localPosition();
    cam.setLocalPosition(pos + (record->positionSteps[i] - pos) * t);

    const glm::vec3 angles = cam.localEulerAngles();
    const glm::vec3 to = record->rotationSteps[i];
    cam.setLocalEulerAngles({angles.x + shortTurn(angles.x, to.x) * t, angles.y + shortTurn(angles.y, to.y) * t,
                             angles.z + shortTurn(angles.z, to.z) * t});

    mainCamera->fieldOfView += (record->fieldOfViewSteps[i] - mainCamera->fieldOfView) * t;
}

void CameraHolder::CameraShake(float Duration, float Intensity) {
    if (!mainCamera) return;
    world().service<eng::Tweens>().shakePosition(mainCamera->transform(), Duration, Intensity, 10, true);
}

GETAWAY_COMPONENT(CameraHolder,
    field("mainCamera", &CameraHolder::mainCamera),
    field("isFollowing", &CameraHolder::isFollowing),
    field("followingSmoothTime", &CameraHolder::followingSmoothTime, range(0, 3600)),
    field("playingTransformState", &CameraHolder::playingTransformState),
    field("isEolAvailable", &CameraHolder::isEolAvailable),
    field("eolTransformState", &CameraHolder::eolTransformState),
    field("isWinningAvailable", &CameraHolder::isWinningAvailable),
    field("winningTransformState", &CameraHolder::winningTransformState),
    field("isLosingAvailable", &CameraHolder::isLosingAvailable),
    field("losingTransformState", &CameraHolder::losingTransformState),
    field("windSpeed", &CameraHolder::windSpeed),
    field("target", &CameraHolder::target));
