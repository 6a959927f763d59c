/*
 * Polls keys and finger 0 each frame and shows, hides, moves or scales the objects the level data
 * names. Creation looks up the input manager; the start hook then decides whether the tool runs at
 * all and, if so, settles which camera it moves. Animated changes are handed to the tween service
 * and the delayed hide to a routine, so the frame hook itself only starts things. The hand is the
 * exception: its position is rewritten directly from the pointer or finger.
 */
#include "game/presentation/RecordingController.hpp"

#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/World.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/player/InputManager.hpp"
#include "game/state/GameManager.hpp"

namespace {
constexpr float kHandPressSeconds = 0.1f;
}

void RecordingController::onCreate() { Im = world().findObjectOfType<InputManager>(); }

void RecordingController::onStart() {
    // A missing GameManager counts as not capturing.
    if (!GameManager::instance || !GameManager::instance->isCapturing) {
        gameObject().setActive(false);
        return;
    }
    // A camera set in the level data wins; the main one is looked up only when that field is
    // empty. If neither exists, moveCamera does nothing.
    if (!cameraTransform)
        if (eng::Camera* camera = eng::Camera::main(world())) cameraTransform = &camera->transform();
}

void RecordingController::onFrame() {
    // Hiding is tested before showing, so when both fields name the same key the objects end the
    // frame shown.
    if (pressed(hidingButton)) HideHiddenItems();
    if (pressed(showHidingButton)) ShowHiddenItems();
    if (pressed(endButton)) playEndCard();
    if (pressed(cameraTransitionButton)) moveCamera();
    playEffects();
    if (isHandUsed) moveHand();
}

bool RecordingController::pressed(const std::string& key) const {
    // An empty name means no key is bound, and the input service is not asked about it.
    return !key.empty() && world().service<eng::Input>().getKeyDown(key);
}

void RecordingController::ShowHiddenItems() {
    for (auto& o : gameobjectsToHide)
        if (o) o->setActive(true);
    // The wait starts at the moment of the show. With hideTimer 5, shows at seconds 0 and 3 lead
    // to hides at seconds 5 and 8, so the second show lasts only 2 seconds.
    startRoutine(hideLater());
}

void RecordingController::HideHiddenItems() {
    for (auto& o : gameobjectsToHide)
        if (o) o->setActive(false);
}

eng::Routine RecordingController::hideLater() {
    co_await eng::seconds(hideTimer);
    HideHiddenItems();
}

void RecordingController::playEndCard() {
    if (!endImage) return;
    auto& tweens = world().service<eng::Tweens>();
    eng::Transform& card = endImage->transform();
    // The two tweens run one after the other, so an endTimer of 2 takes 4 seconds in all: the card
    // grows to full size and at once shrinks to nothing. The growth is only visible if the card's
    // scale starts below 1.
    tweens.sequence()
        .append(tweens.scale(card, glm::vec3(1), endTimer))
        .append(tweens.scale(card, glm::vec3(0), endTimer))
        .linkTo(card.gameObject());
}

void RecordingController::moveCamera() {
    if (!cameraTransform) return;
    auto& tweens = world().service<eng::Tweens>();
    // Both tweens start together and share one duration, so position and rotation arrive at the
    // same time. The targets are relative to the camera's parent.
    tweens.moveLocal(*cameraTransform, cameraPositionTarget, cameraTransitionTimer);
    tweens.rotateLocal(*cameraTransform, cameraRotationTarget, cameraTransitionTimer);
}

void RecordingController::playEffects() {
    // Each slot needs both a key and an effect. The tests are independent, so one key bound to
    // several slots plays them together.
    if (pressed(particleSystemButton1) && particleSystem1) particleSystem1->play();
    if (pressed(particleSystemButton2) && particleSystem2) particleSystem2->play();
    if (pressed(particleSystemButton3) && particleSystem3) particleSystem3->play();
}

void RecordingController::moveHand() {
    // Im is checked here for the whole hand code: putHandAtFinger uses it without a test of its
    // own, so it must be reached through this method.
    if (!handImage || !Im) return;
    const eng::TouchPhase phase = Im->GetFingerPhase(0, false);
    switch (getHandTutorial) {
    case HandTutorial::AlwaysVisible: handAlwaysVisible(handImage->transform(), phase); break;
    case HandTutorial::OnClick: handOnClick(handImage->gameObject(), phase); break;
    case HandTutorial::NotVisible: handImage->gameObject().setActive(false); break;
    }
}

// Grows or shrinks with the press, and follows the mouse pointer whether a finger is down or not.
void RecordingController::handAlwaysVisible(eng::Transform& hand, eng::TouchPhase phase) {
    auto& tweens = world().service<eng::Tweens>();
    // Only Began and Ended start a tween, so a finger held down does not restart the scaling each
    // frame.
    if (phase == eng::TouchPhase::Began) tweens.scale(hand, glm::vec3(handScaling), kHandPressSeconds);
    else if (phase == eng::TouchPhase::Ended) tweens.scale(hand, glm::vec3(1), kHandPressSeconds);
    auto* rect = hand.gameObject().getComponent<eng::RectTransform>();
    const glm::vec2 mouse = eng::uiPointFromScreen(world(), world().service<eng::Input>().mousePosition());
    if (rect) rect->setPosition({mouse, 0});
}

// Shown under finger 0 while it is down. A touch on a widget reports no phase and leaves the hand
// as it was.
void RecordingController::handOnClick(eng::GameObject& hand, eng::TouchPhase phase) {
    switch (phase) {
    case eng::TouchPhase::Began:
        // The hand is moved before it is switched on, so it does not appear for a moment where the
        // last touch left it.
        putHandAtFinger(hand.transform());
        hand.setActive(true);
        break;
    case eng::TouchPhase::Stationary:
    case eng::TouchPhase::Moved: putHandAtFinger(hand.transform()); break;
    case eng::TouchPhase::Ended: hand.setActive(false); break;
    default: break;
    }
}

void RecordingController::putHandAtFinger(eng::Transform& hand) {
    auto* rect = hand.gameObject().getComponent<eng::RectTransform>();
    if (!rect) return;
    // The finger's position is in screen coordinates and has to be converted to the UI's before
    // the rectangle can use it.
    const glm::vec2 finger = Im->GetActiveFingerCurrentTouchProperty(0).position;
    rect->setPosition({eng::uiPointFromScreen(world(), finger), 0});
}

GETAWAY_COMPONENT(RecordingController,
    field("getCreativeScenario", &RecordingController::getCreativeScenario),
    field("isHidingItems", &RecordingController::isHidingItems),
    field("gameobjectsToHide", &RecordingController::gameobjectsToHide),
    field("hideTimer", &RecordingController::hideTimer, range(0, 3600)),
    field("hidingButton", &RecordingController::hidingButton),
    field("showHidingButton", &RecordingController::showHidingButton),
    field("cameraTransform", &RecordingController::cameraTransform),
    field("cameraPositionTarget", &RecordingController::cameraPositionTarget),
    field("cameraRotationTarget", &RecordingController::cameraRotationTarget),
    field("cameraTransitionTimer", &RecordingController::cameraTransitionTimer, range(0, 3600)),
    field("cameraTransitionButton", &RecordingController::cameraTransitionButton),
    field("isHandUsed", &RecordingController::isHandUsed),
    field("getHandTutorial", &RecordingController::getHandTutorial),
    field("handImage", &RecordingController::handImage),
    field("handScaling", &RecordingController::handScaling, range(0.01, 100)),
    field("endBackground", &RecordingController::endBackground),
    field("endImage", &RecordingController::endImage),
    field("endTimer", &RecordingController::endTimer, range(0, 3600)),
    field("endButton", &RecordingController::endButton),
    field("particleSystemButton1", &RecordingController::particleSystemButton1),
    field("particleSystemButton2", &RecordingController::particleSystemButton2),
    field("particleSystemButton3", &RecordingController::particleSystemButton3),
    field("particleSystem1", &RecordingController::particleSystem1),
    field("particleSystem2", &RecordingController::particleSystem2),
    field("particleSystem3", &RecordingController::particleSystem3),
    op("ShowHiddenItems", &RecordingController::ShowHiddenItems));
