/*
 * Keeps the member list of one fighting side and turns a member's death into progress through the
 * level. Deaths arrive at DeleteMember; when a rival's death leaves the list empty, lastRivalDied
 * moves the lists shared through AI_Manager on to the next site or reports the win, then sends the
 * crew idle. Alerts, boarding and the switching of bars walk the same list. AddMember and
 * DeleteMember also bump membersVersion_, which is how targetGrid learns that the list has
 * changed.
 */
#include "game/combat/GG_Manager.hpp"

#include <algorithm>

#include "engine/animation/Animator.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Timeline.hpp"
#include "game/combat/AI_Manager.hpp"
#include "game/combat/CrewManager.hpp"
#include "game/combat/GM_AI.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/combat/HealthBar.hpp"
#include "game/objectives/ObjectiveManager.hpp"
#include "game/objectives/ObjectivesPanelManager.hpp"
#include "game/objectives/Placement.hpp"
#include "game/player/BackWeaponController.hpp"
#include "game/player/PlayerCanvas.hpp"
#include "game/player/PlayerController.hpp"
#include "game/player/PoliceController.hpp"
#include "game/player/VanController.hpp"

// A group with no ObjectiveManager above it keeps a null site, and lastRivalDied then returns
// before it touches the level's lists.
void GG_Manager::onStart() {
    objectiveManager.reset(gameObject().getComponentInParent<ObjectiveManager>());
}

void GG_Manager::GetAllGangMembers() {
    for (GM_Controller* member : gameObject().getComponentsInChildren<GM_Controller>()) AddMember(member);
}

// The roster and the van's start hook both collect the crew; a member listed twice would never be
// seen aboard by the van nor leave the list when it dies.
void GG_Manager::AddMember(GM_Controller* member) {
    if (!member || std::find(groupMemebers.begin(), groupMemebers.end(), member) != groupMemebers.end()) return;
    groupMemebers.emplace_back(member);
    ++membersVersion_;
}

// The bars are created under the canvas's health panel, not under the group, so switching the
// group's object alone would leave them as they were.
void GG_Manager::showMemberBars(bool shown) {
    for (const eng::Ref<GM_Controller>& m : groupMemebers)
        if (m && m->healthBar) m->healthBar->gameObject().setActive(shown);
}

void GG_Manager::TurnOn() {
    showMemberBars(true);
    gameObject().setActive(true);
}

void GG_Manager::TurnOff() {
    showMemberBars(false);
    gameObject().setActive(false);
}

void GG_Manager::AlertGroup(GM_Controller* engagingTarget, GM_Controller* gM_AI) {
    if (groupAlerted || !gM_AI) return;
    for (const eng::Ref<GM_Controller>& m : groupMemebers) {
        // Guards and other members are roused apart: a shot at a non-guard turns his fellow
        // non-guards to fighting and leaves the guards as they are.
        if (!m || m->guard != gM_AI->guard || !m->AIcontroller) continue;
        // The target may be null. A member in the fighting state without one asks for his own
        // through liveTarget on his next step.
        m->AIcontroller->engagingTarget.reset(engagingTarget);
        m->AIcontroller->aIState = GM_AI::AIState::fighting;
    }
    groupAlerted = true;
    nlohmann::json fields = {{"group", gameObject().name()}, {"by", gM_AI->gameObject().name()}, {"guards", gM_AI->guard}};
    fields["target"] = engagingTarget ? nlohmann::json(engagingTarget->gameObject().name()) : nlohmann::json(nullptr);
    world().service<eng::Timeline>().record("gang alerted", std::move(fields));
}

// The group called need not be the member's own: a rival's death is passed to the current group.
// The alert flag is therefore cleared on the group the member's AI names, while the list searched
// is this one, and a member not found in it changes nothing there.
void GG_Manager::DeleteMember(GM_Controller* m_Controller) {
    if (!m_Controller) return;
    if (m_Controller->guard && m_Controller->AIcontroller && m_Controller->AIcontroller->gangGroupManager)
        m_Controller->AIcontroller->gangGroupManager->groupAlerted = false;
    const auto it = std::find(groupMemebers.begin(), groupMemebers.end(), m_Controller);
    if (it != groupMemebers.end()) {
        groupMemebers.erase(it);
        ++membersVersion_;
    }
    // With three rivals listed, the first two deaths leave 2 and 1 and stop here; the third leaves
    // 0 and goes on. A crew member's death never completes a site, even when it empties the list.
    if (!groupMemebers.empty() || m_Controller->isCrew()) return;
    lastRivalDied();
}

// The order matters: the arrow is aimed while the finished site is still at the front of
// AllObjectives, then group and site leave their lists, and only then does the emptiness of
// AllObjectives decide between waiting for the next site and winning.
void GG_Manager::lastRivalDied() {
    AI_Manager* ai = AI_Manager::instance;
    if (!objectiveManager || !ai || ai->AllObjectives.empty()) return;
    world().service<eng::Timeline>().record("gang wiped", {{"group", gameObject().name()},
                                                           {"site", objectiveManager->gameObject().name()}});
    if (!objectiveManager->bossObjective) {
        if (objectiveManager->ShopePlacement) objectiveManager->ShopePlacement->gameObject().setActive(true);
        PlayerController* boss = PlayerController::instance;
        ObjectiveManager* current = ai->AllObjectives.front();
        if (boss && current && current->ShopePlacement) boss->arrowTarget.reset(&current->ShopePlacement->transform());
    }
    auto& groups = ai->AllGangGroups;
    // The group is removed by search and the site by position, so the two lists stay paired
    // because rival deaths are sent to the group at entry 0.
    const auto self = std::find(groups.begin(), groups.end(), this);
    if (self != groups.end()) groups.erase(self);
    ai->AllObjectives.erase(ai->AllObjectives.begin());
    if (!ai->AllObjectives.empty()) {
        ai->awaitingNewObjective = true;
    } else {
        reportLastSite();
        if (PlayerController::instance) PlayerController::instance->playerWon();
    }
    if (CrewManager::instance && CrewManager::instance->playerGang)
        for (const eng::Ref<GM_Controller>& crew : CrewManager::instance->playerGang->groupMemebers)
            if (crew && crew->AIcontroller) crew->AIcontroller->AllEnemyIsDead();
    showDeadEnemiesPopup();
}

void GG_Manager::reportLastSite() {
    if (ObjectivesPanelManager::instance && objectiveManager)
        ObjectivesPanelManager::instance->CheckObjectve(objectiveManager->objectiveAttached);
}

bool GG_Manager::AllGangToCar() {
    VanController* van = VanController::instance;
    if (!van) return false;
    bool all = true;
    // GoToVan stands before "&& all" so that it runs for each member. The other way round, the
    // first member still walking would stop the later ones from taking their step. An empty group
    // counts as aboard.
    for (const eng::Ref<GM_Controller>& m : groupMemebers)
        if (m && m->AIcontroller) all = m->AIcontroller->GoToVan(*van) && all;
    if (all) {
        closeVanForDriving(*van);
        runRearGunsIfChased();
    }
    return all;
}

void GG_Manager::showDeadEnemiesPopup() {
    if (PlayerCanvas::instance) PlayerCanvas::instance->RunDeadEnemiesPopup();
}

void GG_Manager::closeVanForDriving(VanController& van) {
    van._vanState = VanController::VanState::drving;
    if (van.animator) van.animator->setTrigger("isClosing");
    van.doorHasOpend = false;
}

void GG_Manager::runRearGunsIfChased() {
    if (PoliceController::instance && PoliceController::instance->chasing && BackWeaponController::instance)
        BackWeaponController::instance->RunWeapons();
}

// The key joins the frame, the physics step and the list version. The step is rounded to the
// nearest whole number because the division can fall just short: 41.9998 plus 0.5 truncates to 42,
// not 41.
const TargetGrid& GG_Manager::targetGrid() {
    const eng::Time& time = world().time();
    // The members move between physics steps and frames; their list changes when one dies.
    grid_.refresh(groupMemebers, {time.frameCount, std::int64_t(time.fixedTime / eng::Time::kFixedStep + 0.5), membersVersion_});
    return grid_;
}

// MembersHealth starts at 1 because members take it as their full health, and PerformDamage
// divides by that.
GETAWAY_COMPONENT(GG_Manager,
    field("weaponDamage", &GG_Manager::weaponDamage, range(0, 1e9)),
    field("MembersHealth", &GG_Manager::MembersHealth, range(1, 1e9)),
    op("TurnOn", &GG_Manager::TurnOn),
    op("TurnOff", &GG_Manager::TurnOff));
