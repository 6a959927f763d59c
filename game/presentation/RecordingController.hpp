#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/Input.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"

namespace eng {
class Image;
class ParticleEffect;
} // namespace eng

class InputManager;

// A tool for recording presentation clips from a keyboard. Keys named in the level data hide and
// show chosen objects, move the camera to a prepared pose, play three particle effects and an end
// card; a hand image can follow the finger or the mouse pointer to show where the player touches.
// It changes nothing of the game's state.
//
// Players never meet it: unless GameManager.isCapturing is on when the level starts, the tool
// switches its own object off (with its hand, end card and effects).
class RecordingController : public eng::Component {
public:
    enum class CreativeScenario { Winning = 0, Losing = 1 };
    enum class HandTutorial { AlwaysVisible = 0, OnClick = 1, NotVisible = 2 };

    CreativeScenario getCreativeScenario = CreativeScenario::Winning;   // a label only
    bool isHidingItems = false;                                         // a label only
    std::vector<eng::Ref<eng::GameObject>> gameobjectsToHide;
    float hideTimer = 0;                  // seconds after a show before they hide again
    std::string hidingButton;
    std::string showHidingButton;
    eng::Ref<eng::Transform> cameraTransform;   // the main camera's when empty
    glm::vec3 cameraPositionTarget{0};          // local position
    glm::vec3 cameraRotationTarget{0};          // local Euler angles, degrees
    float cameraTransitionTimer = 0;
    std::string cameraTransitionButton;
    bool isHandUsed = false;
    HandTutorial getHandTutorial = HandTutorial::AlwaysVisible;
    eng::Ref<eng::Image> handImage;
    float handScaling = 1;                // the hand's scale while pressed (AlwaysVisible)
    eng::Ref<eng::Image> endBackground;   // a label only
    eng::Ref<eng::Image> endImage;
    float endTimer = 0;                   // seconds of each half of the end card
    std::string endButton;
    std::string particleSystemButton1, particleSystemButton2, particleSystemButton3;
    eng::Ref<eng::ParticleEffect> particleSystem1, particleSystem2, particleSystem3;
    eng::Ref<InputManager> Im;

    // Shows every object to hide and hides them again after hideTimer seconds; each show schedules
    // its own hide, so the first one due hides them.
    void ShowHiddenItems();
    void HideHiddenItems();

protected:
    void onCreate() override;
    void onStart() override;
    void onFrame() override;

private:
    bool pressed(const std::string& key) const;
    eng::Routine hideLater();
    void playEndCard();
    void moveCamera();
    void playEffects();
    void moveHand();
    void handAlwaysVisible(eng::Transform& hand, eng::TouchPhase phase);
    void handOnClick(eng::GameObject& hand, eng::TouchPhase phase);
    void putHandAtFinger(eng::Transform& hand);
};

GETAWAY_ENUM(RecordingController::CreativeScenario, "Winning", "Losing");
GETAWAY_ENUM(RecordingController::HandTutorial, "AlwaysVisible", "OnClick", "NotVisible");
