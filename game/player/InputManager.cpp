/*
 * Answers touch questions from the input service's finger list, read afresh on each call, so no
 * touch state is held here. Enabling and disabling the component switch the tracking that fills
 * that list.
 */
#include "game/player/InputManager.hpp"

#include "engine/scene/Codec.hpp"
#include "engine/ui/EventSystem.hpp"

InputManager* InputManager::instance = nullptr;

InputManager::~InputManager() {
    if (instance == this) instance = nullptr;
}

void InputManager::onCreate() { instance = this; }

void InputManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void InputManager::onEnable() { world().service<eng::Input>().setFingerTracking(true); }
void InputManager::onDisable() { world().service<eng::Input>().setFingerTracking(false); }

eng::TouchPhase InputManager::GetFingerPhase(int fingerIndex, bool isIgnoringUI) {
    // The widget test comes first, so a pointer over the interface gives None whatever the index,
    // and without a log line.
    if (!isIgnoringUI && world().service<eng::EventSystem>().isPointerOverElement()) return eng::TouchPhase::None;
    const auto& fingers = world().service<eng::Input>().trackedFingers();
    if (fingers.empty()) return eng::TouchPhase::None;
    // No finger at all was answered quietly above; a negative or too large index while fingers are
    // down is a caller's mistake and is logged.
    if (fingerIndex < 0 || std::size_t(fingerIndex) >= fingers.size()) {
        world().log().write("Error: There is no active fingers for you to get the phase");
        return eng::TouchPhase::None;
    }
    return fingers[std::size_t(fingerIndex)].phase;
}

int InputManager::GetFingersCount() { return int(world().service<eng::Input>().trackedFingers().size()); }

const eng::Finger& InputManager::GetActiveFingerCurrentTouchProperty(int fingerIndex) {
    return world().service<eng::Input>().trackedFingers()[std::size_t(fingerIndex)];
}

GETAWAY_COMPONENT(InputManager);
