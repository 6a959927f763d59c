/*
 * Holds a unit's body and life: its look, health, bar, death, healing and revival, for the boss,
 * the crew and the rivals alike. A shot enters at GetShot, which first wakes the unit and its
 * group and then takes the damage; at zero health Die tells the group, the save or the player,
 * depending on the kind of unit. GM_AI calls back here for targets, and GetTarget and
 * SearchCloseset write the answer into its engagingTarget. onCreate must have chosen the look
 * before onStart, which reads the animator that came with it.
 */
#include "game/combat/GM_Controller.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/audio/Sound.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/combat/AI_Manager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_AI.hpp"
#include "game/combat/GM_Type.hpp"
#include "game/combat/HealthBar.hpp"
#include "game/combat/WeaponController.hpp"
#include "game/objectives/TargetBarObject.hpp"
#include "game/objectives/TargetsBar.hpp"
#include "game/player/PlayerController.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/SaveManager.hpp"

namespace {

constexpr float kBarHeightAboveScale = 1.5f;
constexpr float kRivalBarReach = 20;
// Healing gives a twentieth of full health every half second, so a unit with 200 gains 10 at a
// time and needs about 10 seconds from near zero.
constexpr float kHealFraction = 0.05f;
constexpr float kHealPeriod = 0.5f;
constexpr int kBossKillPay = 10;

const char* kindOf(const GM_Controller& unit) {
    if (unit.isPlayer) return "boss";
    return unit.isCrew() ? "crew" : "rival";
}

} // namespace

// A unit without an AI is not crew, so one that is not the boss either counts as a rival.
bool GM_Controller::isCrew() const { return !isPlayer && AIcontroller && AIcontroller->TeamPlayer; }

// The look comes first because it replaces weaponController, and the weapon in use is the one that
// must learn its owner. The starting position is kept for RevivePlayer.
void GM_Controller::onCreate() {
    if (!isPlayer) ChooseLook();
    if (weaponController) weaponController->WeaponPController.reset(this);
    prePos = transform().position();
}

// Hides the looks, then shows one drawn at random from those marked available. Weapon, aim point
// and animator belong to the look, so they are taken from the chosen one; with no look at all the
// unit keeps what it was loaded with.
void GM_Controller::ChooseLook() {
    std::vector<GM_Type*> candidates;
    for (const eng::Ref<GM_Type>& look : _gangMemberTypes) {
        if (!look) continue;
        look->gameObject().setActive(false);
        if (look->isAvaliable) candidates.push_back(look);
    }
    GM_Type* chosen = nullptr;
    if (!candidates.empty()) {
        chosen = candidates[std::size_t(world().random().range(0, int(candidates.size())))];
    } else {
        // No look marked available: wear the first one rather than none.
        for (const eng::Ref<GM_Type>& look : _gangMemberTypes)
            if (look) { chosen = look; break; }
    }
    if (!chosen) return;
    chosen->gameObject().setActive(true);
    // Done after the choice because the slot on the targets bar shows the chosen look's image.
    if (isTarget) addToTargetsBar(*chosen);
    weaponController = chosen->weaponController;
    if (AIcontroller) {
        AIcontroller->weaponAim = chosen->weaponAim;
        AIcontroller->animator = chosen->animator;
    }
}

void GM_Controller::onStart() {
    // The group's value replaces the unit's own health; the boss keeps the one he was loaded with.
    if (!isPlayer && AIcontroller && AIcontroller->gangGroupManager)
        health = AIcontroller->gangGroupManager->MembersHealth;
    if (healthBarPrefab && MainCanvas::instance && MainCanvas::instance->healthPanel) {
        // The bar lives under the canvas panel, not under the unit, so it does not vanish with the
        // unit: Die has to hide or destroy it separately.
        eng::GameObject* bar = world().instantiate(healthBarPrefab, MainCanvas::instance->healthPanel);
        healthBar.reset(bar->getComponent<HealthBar>());
        barRect_.reset(bar->getComponent<eng::RectTransform>());
        bar->setAsFirstSibling();
        bar->transform().setLocalScale({1, 1, 1});
        if (isBoss && healthBar && healthBar->bossText) healthBar->bossText->setActive(true);
    }
    if (isPlayer) animator = PlayerController::instance ? PlayerController::instance->animator : eng::Ref<eng::Animator>();
    else if (AIcontroller) animator = AIcontroller->animator;
    if (isPlayer || isCrew()) colourBarGreen();
    // Full health is recorded after the group's value is in place, since damage, healing and
    // revival are all measured against it.
    _health = health;
}

void GM_Controller::onLateFrame() { placeHealthBar(); }

void GM_Controller::placeHealthBar() {
    if (!healthBar) return;
    const eng::Transform* anchor = &transform();
    // A moving fighter's figure can leave the unit's own position, so the bar follows the holder
    // instead.
    if (!isPlayer && AIcontroller && AIcontroller->MovingFighter && AIcontroller->characterHolder)
        anchor = AIcontroller->characterHolder;
    // The height grows with the unit's scale: 2.5 above the position at scale 1, 3.5 at scale 2.
    const glm::vec3 point = anchor->position() + glm::vec3(0, 1, 0) * (transform().localScale().x + kBarHeightAboveScale);
    if (eng::RectTransform* rect = barRect_) {
        const glm::vec3 onScreen = eng::worldToUiPoint(world(), point);
        rect->setPosition(onScreen);
        // A point behind the camera projects to a mirrored place on the screen: draw nothing there.
        rect->setLocalScale(onScreen.z > 0 ? glm::vec3(1) : glm::vec3(0));
    }
    // For a rival this rewrites the bar's visibility on each pass, overriding a switch made
    // elsewhere. Crew and boss are left out, so a bar hidden on boarding the van stays hidden.
    if (!isPlayer && !isCrew() && PlayerController::instance) {
        const float d = glm::length(transform().position() - PlayerController::instance->transform().position());
        healthBar->gameObject().setActive(d <= kRivalBarReach);
    }
}

// The alarm goes before the damage: a fatal shot sets the state to dead, and OnTriggerAttacked,
// which answers only in the idle state, would then leave the group unwarned.
void GM_Controller::GetShot(float damage, bool isPla) {
    world().service<eng::Sound>().play("hit", transform().position());
    if (!isPlayer) OnTriggerAttacked();
    PerformDamage(damage, isPla);
}

void GM_Controller::OnTriggerAttacked() {
    if (!AIcontroller || AIcontroller->aIState != GM_AI::AIState::idle) return;
    AIcontroller->aIState = GM_AI::AIState::fighting;
    // The target passed on is whatever this unit already had, which may be null; the fellows then
    // look for their own.
    if (AIcontroller->gangGroupManager) AIcontroller->gangGroupManager->AlertGroup(AIcontroller->engagingTarget, this);
}

void GM_Controller::PerformDamage(float damage, bool isPl) {
    // A unit dies once: a second shot landing in the frame of its death must not remove another
    // member from its group, pay again or end the level twice.
    if (dead) return;
    // The bar takes a share of full health: 25 damage to a unit with 100 is a change of -0.25.
    if (healthBar) healthBar->ChangeHealth(-damage / _health);
    health -= damage;
    // Exactly zero is death: 30 health less 30 damage goes on to Die. Health is not clamped and
    // may end below zero.
    if (health > 0) return;
    // Must be set before Die, which records the killer first of all.
    killedBy_ = lastShooter_;
    Die();
    if (isPl && GameManager::instance) {
        GameManager::instance->currency += kBossKillPay;
        if (MainCanvas::instance) MainCanvas::instance->UpdateCurrencyText();
    }
}

void GM_Controller::recordDeath() {
    nlohmann::json fields = {{"who", gameObject().name()}, {"kind", kindOf(*this)}};
    fields["by"] = killedBy_ ? nlohmann::json(killedBy_->gameObject().name()) : nlohmann::json(nullptr);
    if (AIcontroller && AIcontroller->gangGroupManager) fields["group"] = AIcontroller->gangGroupManager->gameObject().name();
    world().service<eng::Timeline>().record("unit died", std::move(fields));
}

// The death is recorded before the group hears of it, so on the timeline "unit died" precedes the
// "gang wiped" it may cause. Crew members are only switched off after 5 seconds because they can
// be revived; rivals are destroyed after the same time, and references to them then read as null.
void GM_Controller::Die() {
    recordDeath();
    world().service<eng::Sound>().play("fall", transform().position());
    if (AIcontroller && AIcontroller->gangGroupManager) AIcontroller->gangGroupManager->countDeath();
    if (isPlayer) {
        if (PlayerController::instance) PlayerController::instance->PlayerLost();
        if (healthBar) world().destroy(&healthBar->gameObject(), 2);
    } else if (AIcontroller) {
        AIcontroller->aIState = GM_AI::AIState::dead;
        if (isCrew()) {
            if (AIcontroller->gangGroupManager) AIcontroller->gangGroupManager->DeleteMember(this);
            if (SaveManager* save = SaveManager::instance) {
                int& crew = save->activeSave.playerSaveData.CurrentCrewNumber;
                // A saved count of 3 becomes 2 and is written out; a count of 1 is kept, so the
                // last member's death does not lower it.
                if (crew != 1) {
                    --crew;
                    save->Save();
                }
            }
            showBar(false);
            // Kept so that RevivePlayer can cancel the switching off.
            unActive_ = startRoutine(setUnActive());
            world().log().write("Crew Has died");
        } else {
            // The current group hears of the death, whichever group the rival came from.
            if (AI_Manager::instance)
                if (GG_Manager* current = AI_Manager::instance->currentGroup()) current->DeleteMember(this);
            if (healthBar) world().destroy(&healthBar->gameObject(), 2);
            world().destroy(&gameObject(), 5);
        }
    }
    // Set after the group, player and save calls above, so code reached through them still sees
    // this unit as not dead.
    dead = true;
    if (animator) {
        // The number goes in before the trigger so that it already holds when the death animation
        // is chosen.
        animator->setInteger("death_id", world().random().range(0, 3));
        animator->setTrigger("death");
    }
    setSolid(false);
    if (isTarget) markTargetEliminated();
}

void GM_Controller::addToTargetsBar(const GM_Type& look) {
    if (TargetsBar::Instance) targetBarObject.reset(TargetsBar::Instance->TargetAdded(this, look._image));
}

// A target that found no slot (the bar was full, or the level has no bar) marks nothing: marking
// through an empty slot would reach a missing bar or another target's slot.
void GM_Controller::markTargetEliminated() {
    if (!targetBarObject) return;
    targetBarObject->markEliminated();
    world().service<eng::Timeline>().record("target eliminated", {{"who", gameObject().name()}});
}

eng::Routine GM_Controller::setUnActive() {
    co_await eng::seconds(5);
    gameObject().setActive(false);
}

// A call during a running heal is ignored, so heals do not add up.
void GM_Controller::HealPlayer() {
    if (isRunning(healMe)) return;
    healMe = startRoutine(HealMe());
}

eng::Routine GM_Controller::HealMe() {
    if (healthBar && healthBar->Healing) healthBar->Healing->setActive(true);
    for (;;) {
        // The timer outlives the routine. A finished heal has just set it to 0.5, so the next one
        // waits about that long before its first gain.
        _HealTime -= world().time().deltaTime;
        if (_HealTime <= 0) {
            _HealTime = kHealPeriod;
            if (healStep()) break;
        }
        co_await eng::nextFrame();
    }
    // The routine runs its first pass inside HealPlayer, so it ends without touching healMe: a
    // finished routine no longer counts as running.
    if (healthBar && healthBar->Healing) healthBar->Healing->setActive(false);
}

// With full health 200, 185 becomes 195; then 195 plus 10 would pass 200, so health is set to 200
// and the result is true. The exact comparison is reached because the capped branch assigns
// _health itself. A unit already at full health finishes on its first step.
bool GM_Controller::healStep() {
    const float gain = kHealFraction * _health;
    if (health + gain > _health) {
        health = _health;
        if (healthBar) healthBar->ChangeHealth(1);
    } else {
        health += gain;
        if (healthBar) healthBar->ChangeHealth(gain / _health);
    }
    return health == _health;
}

// Brings a dead unit back at its starting position with full health; a living one is left alone.
// The group's list and the saved crew count, both changed by the death, are not restored here.
void GM_Controller::RevivePlayer() {
    if (!dead) return;
    // A member hired again within 5 s of his death is back in the crew: the removal that death
    // scheduled would switch him off while the van waits for him.
    stopRoutine(unActive_);
    if (AIcontroller) {
        AIcontroller->aIState = GM_AI::AIState::idle;
        // The agent is off while the unit is moved to prePos and comes back on only once it stands
        // there, so it does not steer during the jump.
        if (AIcontroller->navMeshAgent) AIcontroller->navMeshAgent->setEnabled(false);
    }
    if (animator) animator->setTrigger("reset");
    transform().setPosition(prePos);
    dead = false;
    killedBy_.reset();
    if (AIcontroller) AIcontroller->ResetAll();
    setSolid(true);
    if (AIcontroller && AIcontroller->navMeshAgent) AIcontroller->navMeshAgent->setEnabled(true);
    health = _health;
    if (healthBar) healthBar->ChangeHealth(_health);
    colourBarGreen();
    world().log().write("Crew revivedd");
}

// Unlike SearchCloseset, this also sets the state: fighting with a target, idle without one.
// liveTarget relies on that to end a fight when nobody is left in reach.
void GM_Controller::GetTarget() {
    if (!AIcontroller || !AI_Manager::instance) return;
    AIcontroller->engagingTarget.reset(AI_Manager::instance->FindClosestTarget_Crew(this));
    if (!AIcontroller->engagingTarget) {
        AIcontroller->ResetAll();
        AIcontroller->aIState = GM_AI::AIState::idle;
        AIcontroller->ResetAll();
    } else {
        AIcontroller->aIState = GM_AI::AIState::fighting;
    }
}

// Changes the target and nothing else, so it can run in the middle of a fighting step without
// upsetting the state that step has just chosen.
void GM_Controller::SearchCloseset() {
    if (!AIcontroller || !AI_Manager::instance) return;
    AIcontroller->engagingTarget.reset(AI_Manager::instance->FindClosestTarget_Crew(this));
}

void GM_Controller::showBar(bool shown) {
    if (healthBar) healthBar->gameObject().setActive(shown);
}

void GM_Controller::colourBarGreen() {
    if (healthBar && healthBar->healthImage) healthBar->healthImage->color = eng::Color{0, 1, 0, 1};
}

// As a trigger the capsule no longer blocks movement, so others can walk through a fallen unit;
// revival makes it solid again.
void GM_Controller::setSolid(bool solid) {
    if (auto* capsule = getComponent<eng::CapsuleCollider>()) capsule->setTrigger(!solid);
}

// Health starts at 1 because full health is the divisor for changes to the bar.
GETAWAY_COMPONENT(GM_Controller,
    field("_gangMemberTypes", &GM_Controller::_gangMemberTypes),
    field("isPlayer", &GM_Controller::isPlayer),
    field("weaponController", &GM_Controller::weaponController),
    field("AIcontroller", &GM_Controller::AIcontroller),
    field("health", &GM_Controller::health, range(1, 1e9)),
    field("healthBarPrefab", &GM_Controller::healthBarPrefab),
    field("isBoss", &GM_Controller::isBoss),
    field("isTarget", &GM_Controller::isTarget),
    field("guard", &GM_Controller::guard),
    op("HealPlayer", &GM_Controller::HealPlayer),
    op("RevivePlayer", &GM_Controller::RevivePlayer));
