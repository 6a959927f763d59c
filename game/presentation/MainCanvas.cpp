/*
 * Picks the HUD panels to show and keeps the money text in step with the game manager's currency.
 * The start routine settles the layout and the money panel first and writes the amount only after
 * the save has loaded, because until then the currency may not be the player's. Later money
 * changes go through UpdateCurrencyText, which compares against the amount remembered from the
 * last showing.
 */
#include "game/presentation/MainCanvas.hpp"

#include "engine/audio/Sound.hpp"
#include "engine/ui/ClipPlayer.hpp"
#include "engine/ui/Text.hpp"
#include "game/state/SaveManager.hpp"

MainCanvas* MainCanvas::instance = nullptr;

// The pointer is cleared only by the canvas it names, so an old canvas that dies after a new one
// was created leaves the new one registered.
MainCanvas::~MainCanvas() {
    if (instance == this) instance = nullptr;
}

void MainCanvas::onDestroy() {
    if (instance == this) instance = nullptr;
}

void MainCanvas::onStart() { startRoutine(startingRoutine()); }

eng::Routine MainCanvas::startingRoutine() {
    // Without a game manager the defaults from the header stay in force.
    if (GameManager* gm = GameManager::instance) {
        gameCanvasType = gm->gameCanvasType;
        currencyType = gm->currencyType;
    }
    const std::size_t layout = std::size_t(gameCanvasType);
    for (std::size_t k = 0; k < canvasTypeVariables.size(); ++k)
        if (eng::GameObject* panel = canvasTypeVariables[k].mainPanel) panel->setActive(k == layout);
    const std::size_t money = std::size_t(currencyType);
    for (std::size_t k = 0; k < currencyPanels.size(); ++k) {
        eng::GameObject* panel = currencyPanels[k];
        if (!panel) continue;
        panel->setActive(k == money);
        if (k == money) {
            // Text and clip are looked up inside the chosen panel. If no panel matches the
            // currency type, both stay as they were and the later null checks skip them.
            currencyText.reset(panel->getComponentInChildren<eng::Text>());
            currencyAnimation.reset(panel->getComponentInChildren<eng::ClipPlayer>());
        }
    }
    if (layout < canvasTypeVariables.size()) {
        prestartPanel = canvasTypeVariables[layout].prestartPanel;
        playingPanel = canvasTypeVariables[layout].playingPanel;
    }
    co_await eng::until([] { return SaveManager::instance && SaveManager::instance->hasLoaded; });
    if (currencyText) currencyText->text = currencyString();
    // The loaded amount becomes the baseline silently; otherwise a save holding 500 would count as
    // a gain from 0 at the next update.
    if (GameManager::instance) shownMoney_ = GameManager::instance->currency;
}

std::string MainCanvas::currencyString() const {
    const float money = GameManager::instance ? GameManager::instance->currency : 0.0f;
    const std::string text = VariablesExtensions::Rounding(money);
    return currencyType == VariablesExtensions::CurrencyType::Cash ? "$" + text : text;
}

// Winning and losing exclude each other but leave the playing panel as it is; any other state
// changes nothing.
void MainCanvas::PanelsVisibility(GameManager::PlayingState playerState) {
    auto show = [](const eng::Ref<eng::GameObject>& panel, bool on) {
        if (panel) panel->setActive(on);
    };
    switch (playerState) {
    case GameManager::PlayingState::Playing:
        show(prestartPanel, false);
        show(playingPanel, true);
        break;
    case GameManager::PlayingState::Winning:
        show(winningPanel, true);
        show(losingPanel, false);
        break;
    case GameManager::PlayingState::Losing:
        show(losingPanel, true);
        show(winningPanel, false);
        break;
    default:
        break;
    }
}

void MainCanvas::UpdateCurrencyText() {
    soundMoneyChange();
    if (currencyAnimation) currencyAnimation->play();
    if (currencyText) currencyText->text = currencyString();
    // Saving does not depend on a money panel, text or clip being there.
    if (SaveManager::instance) SaveManager::instance->Save();
}

void MainCanvas::soundMoneyChange() {
    if (!GameManager::instance) return;
    const float money = GameManager::instance->currency;
    // With 100 shown last and 150 now, "cash" plays and 150 becomes the new baseline; an equal
    // amount is silent.
    if (money > shownMoney_) world().service<eng::Sound>().play("cash");
    else if (money < shownMoney_) world().service<eng::Sound>().play("purchase");
    shownMoney_ = money;
}

void MainCanvas::RestartLevel() {
    if (GameManager::instance) GameManager::instance->RestartFunction();
}

GETAWAY_COMPONENT(MainCanvas,
    field("canvasTypeVariables", &MainCanvas::canvasTypeVariables),
    field("healthPanel", &MainCanvas::healthPanel),
    field("losingPanel", &MainCanvas::losingPanel),
    field("winningPanel", &MainCanvas::winningPanel),
    field("statsPanel", &MainCanvas::statsPanel),
    field("currencyPanels", &MainCanvas::currencyPanels),
    field("UpgradePanel", &MainCanvas::UpgradePanel),
    field("objectivesPanel", &MainCanvas::objectivesPanel),
    field("objectiveExploringPanel", &MainCanvas::objectiveExploringPanel),
    op("UpdateCurrencyText", &MainCanvas::UpdateCurrencyText),
    op("RestartLevel", &MainCanvas::RestartLevel));
