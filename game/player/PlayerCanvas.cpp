/*
 * Reports the chasing stars' changes to the timeline and pays out for a beaten gang. The last
 * visibility seen is kept and compared once per frame; the start step seeds it, so stars already
 * visible then do not count as a change.
 */
#include "game/player/PlayerCanvas.hpp"

#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "game/state/GameManager.hpp"

PlayerCanvas* PlayerCanvas::instance = nullptr;

PlayerCanvas::~PlayerCanvas() {
    if (instance == this) instance = nullptr;
}

void PlayerCanvas::onDestroy() {
    if (instance == this) instance = nullptr;
}

void PlayerCanvas::onStart() { _starsWereShown = starsShown(); }

bool PlayerCanvas::starsShown() const { return ChasingStars && ChasingStars->activeSelf(); }

// Several parts of the game show and hide the stars; the timeline hears of every change here.
void PlayerCanvas::onLateFrame() {
    const bool shown = starsShown();
    // Only the state at this point of the frame counts: stars shown and hidden again between two
    // checks leave no event.
    if (shown == _starsWereShown) return;
    _starsWereShown = shown;
    milestone(shown ? "chasing stars shown" : "chasing stars hidden");
}

void PlayerCanvas::RunDeadEnemiesPopup() {
    // The money is added before the popup template is tested, so a missing popup does not cost the
    // player the bonus.
    if (GameManager::instance) GameManager::instance->currency += kGangBonus;
    if (MainCanvas::instance) MainCanvas::instance->UpdateCurrencyText();
    if (!DeadEnemiesPopup) return;
    eng::GameObject* popup = world().instantiate(*DeadEnemiesPopup.get(), &gameObject());
    world().destroy(popup, kPopupSeconds);
}

void PlayerCanvas::milestone(const char* event) { world().service<eng::Timeline>().record(event); }

GETAWAY_COMPONENT(PlayerCanvas,
    field("ChasingStars", &PlayerCanvas::ChasingStars),
    field("DeadEnemiesPopup", &PlayerCanvas::DeadEnemiesPopup),
    op("RunDeadEnemiesPopup", &PlayerCanvas::RunDeadEnemiesPopup));
