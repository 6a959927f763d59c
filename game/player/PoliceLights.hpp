#pragma once
#include <vector>

#include "engine/scene/Color.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace eng {
class MeshRenderer;
}

class PoliceController;

// The light bar of the police car (the PoliceController on this object or above it). While the car
// is on duty (chasing, or driving home) the lights flash in turn, the even-numbered ones with the odd-numbered ones
// dark and then the other way round, every `period` seconds; otherwise, and while the car is
// wrecked, all are dark. A lit lamp gives its own light (emissive), so it shows at night.
class PoliceLights : public eng::Component {
public:
    std::vector<eng::Ref<eng::MeshRenderer>> lights;
    float period = 0.2f;
    float darkness = 0.35f;   // a dark light's colour is its own times this

    // Whether light `i` is lit `seconds` into the flashing.
    static bool lit(std::size_t i, float seconds, float period);

protected:
    void onStart() override;
    void onFrame() override;

private:
    bool flashing() const;
    void paint(bool flashingNow);

    eng::Ref<PoliceController> car_;
    std::vector<eng::Color> colors_;
    float flashingFor_ = 0;
};
