#pragma once
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace eng {
class Button;
class Image;
class Text;
} // namespace eng

class Placement;

// One upgrade station inside the mansion: the price of its next level, the button that buys it
// (interactable exactly when that level can be bought now) and the panel shown at its maximum.
// UpgradesManager keeps them up to date.
class UpgradePrefab : public eng::Component {
public:
    std::vector<eng::Ref<eng::Image>> images;   // read by no step
    eng::Ref<eng::Text> price;
    eng::Ref<Placement> placement;              // read by no step
    eng::Ref<eng::Button> button;
    eng::Ref<eng::GameObject> maxPanel;
};
