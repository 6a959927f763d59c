#pragma once
#include "engine/scene/Component.hpp"

// The trigger volume at the mansion door. Each time the boss passes it, it flips between going out
// and coming in and tells him; coming home, it also brings the van and the crew back when the van
// was left more than kVanResetDistance away.
class DoorController : public eng::Component {
public:
    bool PlayerIsOut = false;   // the level starts with the boss inside

    static constexpr float kVanResetDistance = 10;

protected:
    void onTriggerEnter(eng::Collider& other) override;

private:
    void milestone(const char* event);
    void chooseArrowTarget();
};
