#pragma once
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/Routine.hpp"

namespace eng {
class LineRenderer;
class ParticleEffect;
} // namespace eng

class GM_Controller;

// A unit's hand weapon. Its owner picks the target and calls Shooting every frame it fights; the
// weapon paces the shots with a countdown from 10 that falls by weaponFireRate a second, and each
// shot always hits the target it is given. The boss's damage comes from the save (bought upgrades),
// everyone else's from the unit's gang group.
//
// A shot shows as the muzzle flash and, when `tracer` is set, a short line from the muzzle to the
// target that stays for tracerSeconds.
class WeaponController : public eng::Component {
public:
    float fireRateTimer = 10;
    eng::Ref<eng::ParticleEffect> bulletMuzzle;
    float weaponDamage = 1;
    float weaponRange = 17.5f;
    float weaponFireRate = 75;
    eng::Ref<GM_Controller> WeaponPController;
    eng::RoutineHandle _vibrate;
    eng::Ref<eng::LineRenderer> tracer;
    float tracerSeconds = 0.06f;

    void Shooting(GM_Controller* gangMemeber);
    void SetWeaponPower();

protected:
    void onStart() override;
    void onLateFrame() override;

private:
    eng::Routine vibrate();
    void showTracer(const GM_Controller& target);
    void playPostProcessEffect();

    float tracerLeft_ = 0;
};
