#pragma once
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "game/state/VariablesExtensions.hpp"

namespace eng {
class Button;
class Image;
class Text;
} // namespace eng

// A button of the upgrade panel. Its fields are for the designer; no step reads them.
class UpgradeButton : public eng::Component {
public:
    VariablesExtensions::UpgradeType upgradeType = VariablesExtensions::UpgradeType::Upgrade1;
    eng::Ref<eng::Text> upgradeLevelText;
    eng::Ref<eng::Text> upgradeStatsText;
    eng::Ref<eng::Text> upgradePriceText;
    eng::Ref<eng::Button> upgradeButton;
    eng::Ref<eng::Image> upgradeImage;

    // Refreshes the money display and saves.
    void RefreshButtons();
    void UpgradeButtonFunction() {}
};
