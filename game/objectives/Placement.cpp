#include "game/objectives/Placement.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "game/combat/AI_Manager.hpp"
#include "game/combat/CrewManager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_AI.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/objectives/ObjectiveManager.hpp"
#include "game/objectives/ObjectivesPanelManager.hpp"
#include "game/objectives/ProgressBar.hpp"
#include "game/objectives/Trigger.hpp"
#include "game/player/PlayerController.hpp"
#include "game/player/VanController.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/SaveManager.hpp"

void Placement::SubscribeEvents() {
    Trigger* trigger = gameObject().getComponent<Trigger>();
    if (!trigger) return;
    // The listeners hold a Ref and test it before use, since Trigger may call them after this
    // placement is gone.
    eng::Ref<Placement> self(this);
    trigger->addEnterListener([self](eng::GameObject* o) { if (self) self->OnPlayerEnter(o); });
    trigger->addExitListener([self](eng::GameObject* o) { if (self) self->OnPlayerExit(o); });
}

void Placement::OnPlayerEnter(eng::GameObject* player) {
    if (!IsShowed) return;
    // A second entry while the delay runs would start a second delay that completes the placement
    // again: the shop paid and counted twice.
    if (delayRunning()) return;
    record("placement entered");
    switch (BoxType) {
    case Type::trigger:
        if (VanController::instance) VanController::instance->TurnOffArrow();
        break;
    case Type::stay:
        if (!objectiveManager) return;
        // A stay without _useDelay, or one whose shop is already robbed, starts nothing and leaves
        // the input alone.
        if (_useDelay && !objectiveManager->shopIsRobbed) {
            if (GameManager::instance) GameManager::instance->gameInputEnabled = false;
            // Set along with taking the input, so that every way out of the delay knows there is
            // something to give back.
            holdsInput_ = true;
            if (PlayerController::instance) PlayerController::instance->StopPlayer();
            startDelay(Completion::stay);
        }
        break;
    case Type::_upgrade:
        // An upgrade station does not look at _useDelay; with a _delayTime of 0 the loop in
        // WaitDelay is skipped and Updates is raised without a wait.
        startDelay(Completion::upgrade);
        break;
    }
    // Kept for ReEnter, which replays the entry with the same object.
    stored.reset(player);
}

void Placement::startDelay(Completion completion) {
    if (_delayTime > 0) record("delay started");
    delay_ = startRoutine(WaitDelay(completion));
}

eng::Routine Placement::WaitDelay(Completion completion) {
    elapsed_ = 0;
    // A missing bar only goes unshown: ending the delay there would leave a stay's player without
    // input for good.
    const bool showBar = _useProgressBar && _progressBar;
    if (_useProgressBar && !_progressBar)
        world().log().write("Placement \"" + placementName() + "\": _useProgressBar is set but it has no _progressBar; the delay runs unshown");
    // A delay that is not a number completes at once, as a zero one does.
    while (elapsed_ < _delayTime) {
        // Time is added before the wait: with _delayTime 1 and frames of 0.4 seconds, elapsed_
        // goes 0.4, 0.8, 1.2 and the delay completes after the third wait. The bar is tested on
        // each pass because it can disappear between frames.
        elapsed_ += world().time().deltaTime;
        if (showBar && _progressBar) _progressBar->SetProgress(elapsed_, _delayTime);
        co_await eng::endOfFrame();
    }
    // Cleared before the completion runs, so that delayRunning() is already false there and a
    // listener of Updates that calls ReEnter is not turned away as a second entry.
    delay_ = {};
    if (_delayTime > 0) record("delay completed");
    if (completion == Completion::stay) stayCompleted();
    else Updates.invoke();
}

void Placement::stayCompleted() {
    ObjectiveManager* site = objectiveManager.get();
    if (!site) return;
    world().service<eng::Timeline>().record("shop robbed", {{"site", site->gameObject().name()}, {"cash", site->cashAmount}});
    // The shop is counted before the chain is told, so that the chain's save holds the robbery and
    // the objective's reward together: a run killed between two saves could otherwise come back
    // with the reward paid and the shop unrobbed.
    if (SaveManager* save = SaveManager::instance) save->activeSave.playerSaveData.objectiveCompleted += 1;
    if (ObjectivesPanelManager::instance) ObjectivesPanelManager::instance->CheckObjectve(site->objectiveAttached);
    if (SaveManager* save = SaveManager::instance) save->Save();
    if (CrewManager::instance && CrewManager::instance->playerGang)
        for (const eng::Ref<GM_Controller>& m : CrewManager::instance->playerGang->groupMemebers)
            if (m && m->AIcontroller) m->AIcontroller->aIState = GM_AI::AIState::awaitingOrders;
    site->shopIsRobbed = true;
    if (PlayerController::instance) PlayerController::instance->ShopRobbed(site->cashAmount);
    giveInputBack();
    site->FireMoneyDebries();
    if (AI_Manager::instance) AI_Manager::instance->RunPolice();
    if (VanController::instance) VanController::instance->BackToMansion();
    gameObject().setActive(false);
}

void Placement::OnPlayerExit(eng::GameObject*) {
    if (IsShowed || delayRunning()) record("placement left");
    stopDelay();
}

void Placement::CancelProgree() { stopDelay(); }

void Placement::stopDelay() {
    // Read before the routines are stopped, since afterwards there is no telling whether a delay
    // was cut short.
    const bool wasRunning = delayRunning();
    stopAllRoutines();
    delay_ = {};
    if (wasRunning) record("delay cancelled");
    // The stay took the input away; without it back the player could never move again.
    giveInputBack();
    if (_useProgressBar && _resetOnExit && _progressBar) _progressBar->ResetValues();
}

// Switching the object off has already ended the delay's routine; the input it took comes back.
void Placement::onDisable() {
    // Nothing is held after a completed stay, so the switch-off at the end of stayCompleted
    // returns here and records no cancellation.
    if (!holdsInput_) return;
    delay_ = {};
    record("delay cancelled");
    giveInputBack();
    if (_useProgressBar && _resetOnExit && _progressBar) _progressBar->ResetValues();
}

void Placement::giveInputBack() {
    // A spot that took nothing must not switch the input on: leaving a parking spot would
    // otherwise end the input lock that ObjectiveManager's arrival has set.
    if (!holdsInput_) return;
    holdsInput_ = false;
    if (GameManager::instance) GameManager::instance->gameInputEnabled = true;
}

void Placement::ReEnter() {
    // Passes the same checks as a real entry, so it does nothing while the spot is hidden or a
    // delay runs.
    if (stored) OnPlayerEnter(stored.get());
}

std::string Placement::placementName() const {
    const eng::GameObject* parent = gameObject().parent();
    return (parent ? parent->name() + "/" : std::string()) + gameObject().name();
}

void Placement::record(const char* event) const {
    // BoxType indexes the names directly, so the order in GETAWAY_ENUM must follow the enum's
    // values from 0 up.
    world().service<eng::Timeline>().record(
        event, {{"placement", placementName()}, {"type", eng::EnumNames<Type>::names[static_cast<std::size_t>(BoxType)]}});
}

GETAWAY_COMPONENT(Placement,
    field("_canvasGroup", &Placement::_canvasGroup),
    field("BoxType", &Placement::BoxType),
    field("_useDelay", &Placement::_useDelay),
    field("_delayTime", &Placement::_delayTime, range(0, 3600)),
    field("_useProgressBar", &Placement::_useProgressBar),
    field("_progressBar", &Placement::_progressBar),
    field("_resetOnExit", &Placement::_resetOnExit),
    field("objectiveManager", &Placement::objectiveManager),
    field("Updates", &Placement::Updates),
    op("OnPlayerEnter", &Placement::OnPlayerEnter),
    op("OnPlayerExit", &Placement::OnPlayerExit),
    op("ReEnter", &Placement::ReEnter),
    op("CancelProgree", &Placement::CancelProgree),
    op("ShowElement", &Placement::ShowElement),
    op("HideElement", &Placement::HideElement));
