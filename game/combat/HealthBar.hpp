#pragma once
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace eng {
class Image;
class ProgressBar;
} // namespace eng

// The health-bar widget over units, the van and the police car. Its owner places it over its head
// every frame; all it does itself is move the bar.
class HealthBar : public eng::Component {
public:
    eng::Ref<eng::ProgressBar> healthProgressBar;
    eng::Ref<eng::Image> healthImage;      // the fill; opaque green for the boss and the crew
    eng::Ref<eng::GameObject> bossText;    // shown for gang bosses only
    eng::Ref<eng::GameObject> Healing;     // shown while the unit heals

    // Moves the bar by `amount`, a signed fraction of the full bar: the new target fill is the
    // current target plus `amount`, clamped to [0, 1]; the bar glides there. Every health change in
    // the game goes through this rule.
    void ChangeHealth(float amount);
};
