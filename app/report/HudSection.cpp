// "hud": the money text, the level texts and which panels are shown.
#include "app/GameSession.hpp"
#include "app/report/ReportSection.hpp"
#include "engine/ui/Text.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "game/presentation/MainCanvasGroupLevel.hpp"
#include "game/presentation/MainCanvasIndivisualLevel.hpp"

// Tells three cases apart: null for a panel that is not set, false for a hidden one, true for a
// shown one. A panel that is itself active still reads false under an inactive parent.
static nlohmann::json shown(const eng::Ref<eng::GameObject>& panel) {
    return panel ? nlohmann::json(panel->activeInHierarchy()) : nlohmann::json();
}

static nlohmann::json hudSection(GameSession& session) {
    const MainCanvas* mc = MainCanvas::instance;
    if (!mc) return nullptr;
    nlohmann::json levelTexts = nlohmann::json::array();
    // Texts of the group canvases come first, then those of the others. A canvas without a text
    // adds no entry, so a position in the list does not identify a canvas.
    for (const auto* g : session.world().findObjectsOfType<MainCanvasGroupLevel>())
        if (g->levelText) levelTexts.push_back(g->levelText->text);
    for (const auto* i : session.world().findObjectsOfType<MainCanvasIndivisualLevel>())
        if (i->levelText) levelTexts.push_back(i->levelText->text);
    // The enum value serves as an index into canvasTypeVariables and is checked against its size
    // below: with two entries, a value of 2 gives a null layout instead of reading past the end.
    const std::size_t layout = std::size_t(mc->gameCanvasType);
    return {
        {"moneyText", mc->currencyText ? nlohmann::json(mc->currencyText->text) : nlohmann::json()},
        {"currencyType", eng::EnumNames<VariablesExtensions::CurrencyType>::names[std::size_t(mc->currencyType)]},
        {"layout", layout < mc->canvasTypeVariables.size() ? nlohmann::json(mc->canvasTypeVariables[layout].canvasTypeName)
                                                           : nlohmann::json()},
        {"levelTexts", levelTexts},
        {"panels",
         {{"prestart", shown(mc->prestartPanel)},
          {"playing", shown(mc->playingPanel)},
          {"winning", shown(mc->winningPanel)},
          {"losing", shown(mc->losingPanel)},
          {"upgrade", shown(mc->UpgradePanel)}}},
    };
}

GETAWAY_REPORT_SECTION("hud", hudSection);
