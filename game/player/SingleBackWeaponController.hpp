#pragma once
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace eng {
class ParticleEffect;
class Transform;
} // namespace eng

class ShotTracer;

// One of the van's rear guns, on its holder. While the holder is shown it fires at the police car
// whenever the van is within 10 of it: it turns to the car's aim point and shoots each time its
// countdown from 10 (falling by weaponFireRate a second) runs out. A wrecked police car stows both
// guns.
class SingleBackWeaponController : public eng::Component {
public:
    float fireRateTimer = 10;
    eng::Ref<eng::ParticleEffect> bulletMuzzle;
    float weaponFireRate = 75;
    eng::Ref<eng::Transform> police;   // the aim point on the police car
    float WeaponDamage = 0;            // the van's weaponDamage, copied at start
    eng::Ref<ShotTracer> tracer;       // the line of each shot, muzzle to aim point

    static constexpr float kRange = 10;

    void Shooting();
    void policeIsGone();

protected:
    void onStart() override;
    void onPhysicsStep() override;

private:
    void shoot();
};
