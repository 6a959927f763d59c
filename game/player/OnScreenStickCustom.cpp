/*
 * Turns a finger's drag into a stick value with a length of at most 1 and publishes it to the
 * input service under stickControlPath. Press and drag share dragStep, which may first move the
 * whole stick to where the touch began, then measures the finger against the handle's rest
 * position. Release goes through Reset, which centres the handle and publishes zero so that the
 * last direction does not linger.
 */
#include "game/player/OnScreenStickCustom.hpp"

#include <cmath>

#include "engine/input/Input.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/player/InputManager.hpp"
#include "game/player/PlayerController.hpp"
#include "game/state/GameManager.hpp"

namespace {
bool joystickScheme() {
    return PlayerController::instance &&
           PlayerController::instance->controlType == VariablesExtensions::ControlType::Joystick;
}
} // namespace

void OnScreenStickCustom::onStart() {
    _rectTransform = getComponent<eng::RectTransform>();
    // Both dragStep and Reset measure from this rest position, so it has to be stored before the
    // handle is first moved.
    if (handle) _handleStartPos = {handle->anchoredPosition.x, handle->anchoredPosition.y, 0};
    if (joystickScheme()) transform().setLocalScale({1, 1, 1});
}

void OnScreenStickCustom::onPointerDown(const eng::PointerEvent& eventData) {
    dragStep(&eventData);
    if (PlayerController::instance) PlayerController::instance->isTouched = true;
}

void OnScreenStickCustom::onDrag(const eng::PointerEvent& eventData) { dragStep(&eventData); }

void OnScreenStickCustom::onPointerUp(const eng::PointerEvent&) {
    Reset();
    if (PlayerController::instance) PlayerController::instance->isTouched = false;
}

void OnScreenStickCustom::dragStep(const eng::PointerEvent* eventData) {
    if (!eventData) {
        Reset();
        return;
    }
    if (!_rectTransform || !handle) return;
    InputManager* input = InputManager::instance;
    // The stick is placed only for a single finger; with more down it stays put, but the handle
    // still follows the event below.
    if (GameManager::instance && GameManager::instance->gameInputEnabled && input && input->GetFingersCount() == 1 &&
        joystickScheme()) {
        if (joystickBackgroundRect) joystickBackgroundRect->setLocalScale({1, 1, 1});
        // The finger is resting on the stick, itself a widget, so without ignoring the UI the
        // phase would come back as None.
        const eng::TouchPhase phase = input->GetFingerPhase(0, true);
        if (phase == eng::TouchPhase::Began || phase == eng::TouchPhase::Moved) {
            // Uses the touch's start, not its current position, so the base stays still while the
            // finger moves. This must precede screenToLocal, which measures against the stick's
            // new place.
            const glm::vec2 start = eng::uiPointFromScreen(world(), input->GetActiveFingerCurrentTouchProperty(0).startPosition);
            if (joystickBackgroundRect) joystickBackgroundRect->setPosition({start, 0});
            _rectTransform->setPosition({start, 0});
        }
    }
    const glm::vec2 local = _rectTransform->screenToLocal(eventData->position);
    glm::vec2 offset = local - glm::vec2(_handleStartPos);
    const float lengthSquared = offset.x * offset.x + offset.y * offset.y;
    // Keeps the direction and cuts the length: with a range of 50, an offset of (60, 80) becomes
    // (30, 40) and is published as (0.6, 0.8).
    if (lengthSquared > movementRange * movementRange) offset = offset / std::sqrt(lengthSquared) * movementRange;
    handle->anchoredPosition = glm::vec2(_handleStartPos) + offset;
    // A stick with no range to move in (level data) reads as centred, never as not-a-number.
    sendValueToControl(movementRange > 0 ? offset / movementRange : glm::vec2(0));
}

void OnScreenStickCustom::Reset() {
    if (_rectTransform) _rectTransform->anchoredPosition = {0, 256};
    if (handle) handle->anchoredPosition = glm::vec2(_handleStartPos);
    sendValueToControl({0, 0});
    // Zero scale hides the background until dragStep sets it back to 1 on the next accepted touch.
    if (joystickBackgroundRect) joystickBackgroundRect->setLocalScale({0, 0, 0});
}

void OnScreenStickCustom::sendValueToControl(glm::vec2 value) {
    // A value that is not a number would carry over into the boss's and the camera's positions for good.
    if (!std::isfinite(value.x) || !std::isfinite(value.y)) value = {0, 0};
    world().service<eng::Input>().publish(stickControlPath, value);
}

GETAWAY_COMPONENT(OnScreenStickCustom,
    field("stickControlPath", &OnScreenStickCustom::stickControlPath),
    field("handle", &OnScreenStickCustom::handle),
    field("movementRange", &OnScreenStickCustom::movementRange, range(1, 100000)),
    field("joystickBackgroundRect", &OnScreenStickCustom::joystickBackgroundRect),
    op("Reset", &OnScreenStickCustom::Reset));
