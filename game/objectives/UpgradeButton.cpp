/*
 * Registers the button's fields and its two operations. RefreshButtons updates the currency text
 * first and saves second; each step is skipped on its own when its singleton is missing, so the
 * save still goes ahead without a MainCanvas.
 */
#include "game/objectives/UpgradeButton.hpp"

#include "engine/scene/Codec.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "game/state/SaveManager.hpp"

void UpgradeButton::RefreshButtons() {
    if (MainCanvas::instance) MainCanvas::instance->UpdateCurrencyText();
    if (SaveManager::instance) SaveManager::instance->Save();
}

GETAWAY_COMPONENT(UpgradeButton,
    field("upgradeType", &UpgradeButton::upgradeType),
    field("upgradeLevelText", &UpgradeButton::upgradeLevelText),
    field("upgradeStatsText", &UpgradeButton::upgradeStatsText),
    field("upgradePriceText", &UpgradeButton::upgradePriceText),
    field("upgradeButton", &UpgradeButton::upgradeButton),
    field("upgradeImage", &UpgradeButton::upgradeImage),
    op("RefreshButtons", &UpgradeButton::RefreshButtons),
    op("UpgradeButtonFunction", &UpgradeButton::UpgradeButtonFunction));
