#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/Routine.hpp"
#include "engine/scene/SceneEvent.hpp"

namespace eng {
class Animator;
class CapsuleCollider;
class RectTransform;
} // namespace eng

class GM_AI;
class GM_Type;
class HealthBar;
class TargetBarObject;
class WeaponController;

// A unit: the boss, a crew member or a rival. It owns the unit's health and its health bar, takes
// shots and damage, heals at the mansion, dies (with what that means for the crew count, the gang
// group and the money) and can be revived. Rivals and crew members pick one of their looks when
// they are created. The unit moves and fights through its GM_AI; the boss through PlayerController.
//
// `_health` is the maximum: the value of `health` when the unit starts. It must be above 0.
class GM_Controller : public eng::Component {
public:
    std::vector<eng::Ref<GM_Type>> _gangMemberTypes;
    bool isPlayer = false;
    bool dead = false;
    eng::Ref<WeaponController> weaponController;
    eng::Ref<GM_AI> AIcontroller;
    float health = 0;
    eng::Ref<HealthBar> healthBar;
    eng::TemplateRef healthBarPrefab;
    bool isBoss = false;
    bool isTarget = false;
    bool guard = false;
    float _HealTime = 0;   // seconds to the next heal step; carries over between healing periods
    eng::RoutineHandle healMe;   // the HealMe routine while it runs

    void GetShot(float damage, bool isPla);
    void PerformDamage(float damage, bool isPl);
    void Die();
    bool isHealthFull() const { return health == _health; }
    void HealPlayer();            // unless already healing
    void RevivePlayer();
    void GetTarget();
    void SearchCloseset();
    void OnTriggerAttacked();
    void ChooseLook();

    float maxHealth() const { return _health; }
    eng::Animator* unitAnimator() const { return animator; }
    bool isCrew() const;          // a crew member: not the boss, and its AI is on the player's team
    // Who fired the shot that killed this unit (null while alive, or when the shooter is gone).
    const eng::Ref<GM_Controller>& killedBy() const { return killedBy_; }
    TargetBarObject* targetSlot() const { return targetBarObject; }
    // Set by the weapon just before GetShot, so that a death can name its killer.
    void noteShooter(GM_Controller* shooter) { lastShooter_.reset(shooter); }

protected:
    void onCreate() override;
    void onStart() override;
    void onLateFrame() override;

private:
    eng::Routine HealMe();
    eng::Routine setUnActive();
    bool healStep();
    void placeHealthBar();
    void showBar(bool shown);
    void colourBarGreen();
    void setSolid(bool solid);
    void recordDeath();

    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::RectTransform> barRect_;   // the bar's rectangle, placed every late frame
    float _health = 0;
    glm::vec3 prePos{0};
    eng::Ref<GM_Controller> lastShooter_;
    eng::Ref<GM_Controller> killedBy_;
    eng::RoutineHandle unActive_;   // the removal after a crew member's death, while it waits

    // A target unit takes a slot of the level's targets bar; its death marks that slot.
    void addToTargetsBar(const GM_Type& look);
    void markTargetEliminated();
    eng::Ref<TargetBarObject> targetBarObject;   // null when the bar had no slot left, or there is no bar
};
