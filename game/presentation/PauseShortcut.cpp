/*
 * Turns a key press into a click on one of two buttons, chosen by whether the panel is visible at
 * that moment.
 */
#include "game/presentation/PauseShortcut.hpp"

#include "engine/input/Input.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/Button.hpp"

void PauseShortcut::onFrame() {
    if (!pausePanel || !world().service<eng::Input>().getKeyDown(key)) return;
    // A panel under an inactive parent counts as hidden, too.
    eng::Button* button = pausePanel->activeInHierarchy() ? resumeButton.get() : pauseButton.get();
    if (button) button->click();
}

GETAWAY_COMPONENT(PauseShortcut,
    field("key", &PauseShortcut::key),
    field("pausePanel", &PauseShortcut::pausePanel),
    field("pauseButton", &PauseShortcut::pauseButton),
    field("resumeButton", &PauseShortcut::resumeButton));
