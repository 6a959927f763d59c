#pragma once
#include <string>
#include <vector>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Routine.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/VariablesExtensions.hpp"

namespace eng {
class ClipPlayer;
class Text;
}

// One HUD layout: its root and its pre-start and playing panels.
struct CanvasTypeVariables {
    std::string canvasTypeName;   // for the level designer only
    eng::Ref<eng::GameObject> mainPanel;
    eng::Ref<eng::GameObject> prestartPanel;
    eng::Ref<eng::GameObject> playingPanel;
};

GETAWAY_RECORD(CanvasTypeVariables,
    field("canvasTypeName", &CanvasTypeVariables::canvasTypeName),
    field("mainPanel", &CanvasTypeVariables::mainPanel),
    field("prestartPanel", &CanvasTypeVariables::prestartPanel),
    field("playingPanel", &CanvasTypeVariables::playingPanel));

// The HUD. At level start it shows the layout of GameManager's canvas type and the money panel of
// its currency type (both lists are indexed by the enumeration's value), then, once the save is
// loaded, the money as a short text ("$1.5K" for Cash). It switches the pre-start, playing, winning
// and losing panels with the playing state, and lends other parts its health, upgrade and objective
// panels. With the currency type None there is no money panel: a money refresh only saves.
class MainCanvas : public eng::Component {
public:
    static MainCanvas* instance;

    std::vector<CanvasTypeVariables> canvasTypeVariables;
    VariablesExtensions::GameCanvasType gameCanvasType = VariablesExtensions::GameCanvasType::GroupLevel;
    VariablesExtensions::CurrencyType currencyType = VariablesExtensions::CurrencyType::Coins;
    eng::Ref<eng::GameObject> prestartPanel;
    eng::Ref<eng::GameObject> playingPanel;
    eng::Ref<eng::GameObject> healthPanel;
    eng::Ref<eng::GameObject> losingPanel;
    eng::Ref<eng::GameObject> winningPanel;
    eng::Ref<eng::GameObject> statsPanel;
    std::vector<eng::Ref<eng::GameObject>> currencyPanels;
    eng::Ref<eng::Text> currencyText;
    eng::Ref<eng::ClipPlayer> currencyAnimation;
    eng::Ref<eng::GameObject> UpgradePanel;
    eng::Ref<eng::GameObject> objectivesPanel;
    eng::Ref<eng::GameObject> objectiveExploringPanel;

    void PanelsVisibility(GameManager::PlayingState playerState);
    // Plays the money clip, shows the money and saves; sounds "cash" when the money rose since it was
    // last shown and "purchase" when it fell.
    void UpdateCurrencyText();
    void RestartLevel();

    ~MainCanvas() override;

protected:
    void onCreate() override { instance = this; }
    void onStart() override;
    void onDestroy() override;

private:
    eng::Routine startingRoutine();
    std::string currencyString() const;
    void soundMoneyChange();

    float shownMoney_ = 0;
};
