/*
 * Keeps the level's objective sites with their gangs, and picks whom a fighter attacks. At the
 * start it collects one gang per site, drops the sites the save counts as completed, and a moment
 * later shows only the first site's car placement. The front of both lists is therefore the
 * current site, and its gang is what the player's crew fights, while rivals choose between the
 * crew and the boss. A fighter left without a target is set to idle.
 */
#include "game/combat/AI_Manager.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"
#include "game/combat/CrewManager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_AI.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/combat/HealthBar.hpp"
#include "game/combat/WeaponController.hpp"
#include "game/objectives/ObjectiveManager.hpp"
#include "game/objectives/Placement.hpp"
#include "game/player/PlayerCanvas.hpp"
#include "game/player/PlayerController.hpp"
#include "game/state/SaveManager.hpp"

AI_Manager* AI_Manager::instance = nullptr;

namespace {

// Nobody farther than this is ever picked, whatever the weapons' reach.
constexpr float kFarthestPick = 100;

// Without a controller or weapon the range is 0, which no distance is below, so rivals do not pick
// such a boss.
float bossRange(const PlayerController& boss) {
    return boss.controller && boss.controller->weaponController ? boss.controller->weaponController->weaponRange : 0.0f;
}

void hideBar(GM_Controller* m) {
    if (m && m->healthBar) m->healthBar->gameObject().setActive(false);
}

} // namespace

// Clears the shared pointer only while it names this manager, so the end of one manager cannot
// unregister another.
AI_Manager::~AI_Manager() {
    if (instance == this) instance = nullptr;
}

void AI_Manager::onDestroy() {
    if (instance == this) instance = nullptr;
}

GG_Manager* AI_Manager::currentGroup() const { return AllGangGroups.empty() ? nullptr : AllGangGroups.front().get(); }

// The order matters: dropping sites erases from both lists, so the groups must be collected first,
// and the delayed routine takes index 0 as the current site.
void AI_Manager::onStart() {
    GetAllGangs();
    dropFinishedSites();
    startRoutine(waitDealy());
}

void AI_Manager::GetAllGangs() {
    for (const eng::Ref<ObjectiveManager>& site : AllObjectives) {
        GG_Manager* group = site ? site->gG_Manager.get() : nullptr;
        // A site without a gang still adds an empty entry, which keeps the two lists matched index
        // by index.
        AllGangGroups.emplace_back(group);
        if (group) group->GetAllGangMembers();
    }
}

void AI_Manager::dropFinishedSites() {
    int completed = SaveManager::instance ? SaveManager::instance->activeSave.playerSaveData.objectiveCompleted : 0;
    const int n = int(AllObjectives.size());
    // A saved position at or past the last site would leave no current site, while the van and the
    // boarding read the first one: keep at least the last site, whose gang then ends the level.
    completed = std::min(completed, n - 1);
    // With 3 sites and 5 completed, the limit of 2 drops two and keeps the third. With no sites
    // the limit is -1 and the loop does not run.
    for (int i = 0; i < completed; ++i) {
        if (ObjectiveManager* site = AllObjectives.front()) {
            if (site->gG_Manager) site->gG_Manager->TurnOff();
            if (site->CarPlacement) site->CarPlacement->gameObject().setActive(false);
            if (site->ShopePlacement) site->ShopePlacement->gameObject().setActive(false);
        }
        // Both fronts go together, even for an empty site reference; erasing just one would pair
        // sites with the wrong gangs.
        AllGangGroups.erase(AllGangGroups.begin());
        AllObjectives.erase(AllObjectives.begin());
    }
}

// The placements are set after a short wait. The list is read only then, so it holds just the
// sites that are left. The shop placement is hidden for the current site as well.
eng::Routine AI_Manager::waitDealy() {
    co_await eng::seconds(0.05);
    for (std::size_t i = 0; i < AllObjectives.size(); ++i) {
        ObjectiveManager* site = AllObjectives[i];
        if (!site) continue;
        if (i == 0) {
            if (site->CarPlacement) site->CarPlacement->gameObject().setActive(true);
        } else {
            if (site->gG_Manager) site->gG_Manager->TurnOff();
            if (site->CarPlacement) site->CarPlacement->gameObject().setActive(false);
        }
        if (site->ShopePlacement) site->ShopePlacement->gameObject().setActive(false);
    }
}

// Finds the target for one unit, or null. A crew member searches the rival gang around the boss; a
// rival searches the crew around itself and may then prefer the boss. lastDistance serves only the
// caller's log line: it is the distance to the last candidate or to the boss, not to the one
// picked.
GM_Controller* AI_Manager::pickFor(GM_Controller& unit, GG_Manager* group, bool crewAsking, float& lastDistance) {
    PlayerController* boss = PlayerController::instance;
    const bool noCandidates = !group || group->groupMemebers.empty();
    const glm::vec3 self = unit.transform().position();
    GM_Controller* best = nullptr;
    float bestDistance = kFarthestPick;
    if (!noCandidates) {
        const TargetGrid& grid = group->targetGrid();
        const auto& candidates = grid.candidates();
        int pick = -1;
        if (crewAsking) {
            // Crew members fight the rival nearest to the boss, within the boss's reach.
            if (boss) {
                const glm::vec3 from = boss->transform().position();
                pick = grid.nearest(from, std::min(kFarthestPick, bossRange(*boss)), false);
                if (!candidates.empty()) lastDistance = glm::length(candidates.back().position - from);
            }
        } else {
            pick = grid.nearest(self, kFarthestPick, true);
            if (!candidates.empty()) lastDistance = glm::length(candidates.back().position - self);
        }
        if (pick >= 0) {
            best = candidates[std::size_t(pick)].unit;
            // The boss is not null here for a crew member, because pick stays -1 without one.
            bestDistance = glm::length(candidates[std::size_t(pick)].position - (crewAsking ? boss->transform().position() : self));
        }
    }

    // A rival takes the boss only when he is nearer than the best crew member and the rival stands
    // within the boss's own weapon range. With crew at 12 and the boss at 9, a boss range of 15
    // picks the boss and a range of 8 the crew member.
    if (!crewAsking && boss && !boss->isDead) {
        const float d = glm::length(boss->transform().position() - self);
        lastDistance = d;
        if (d < bestDistance && d < bossRange(*boss) && boss->controller) return boss->controller;
    }
    // The first unit to pick a target becomes its opponent; later ones do not replace it. The
    // boss, returned above, skips this step.
    if (best && best->AIcontroller && !best->AIcontroller->engagingTarget) best->AIcontroller->engagingTarget.reset(&unit);
    return best;
}

GM_Controller* AI_Manager::FindClosestTarget_Crew(GM_Controller* gM_Controller) {
    if (!gM_Controller) return nullptr;
    PlayerController* boss = PlayerController::instance;
    const bool crewAsking = gM_Controller->AIcontroller && gM_Controller->AIcontroller->TeamPlayer;
    GG_Manager* group = crewAsking ? currentGroup()
                                   : (CrewManager::instance ? CrewManager::instance->playerGang.get() : nullptr);
    const bool noCandidates = !group || group->groupMemebers.empty();
    // Crew members with no rivals left go idle at once, and so do rivals when both the crew is
    // gone and the boss is dead. With the boss alive, a rival goes on, since he can still be a
    // target.
    if (noCandidates && ((boss && boss->isDead) || crewAsking)) {
        remainIdle(gM_Controller);
        return nullptr;
    }
    float lastDistance = 0;
    if (GM_Controller* found = pickFor(*gM_Controller, group, crewAsking, lastDistance)) return found;
    world().log().write(fmt::format("{} {} remaind idle {}", lastDistance, boss ? bossRange(*boss) : 0.0f,
                                    gM_Controller->gameObject().name()));
    remainIdle(gM_Controller);
    return nullptr;
}

void AI_Manager::remainIdle(GM_Controller* gM_Controller) {
    if (!gM_Controller || !gM_Controller->AIcontroller) return;
    gM_Controller->AIcontroller->aIState = GM_AI::AIState::idle;
    gM_Controller->AIcontroller->ResetAll();
}

void AI_Manager::RunPolice() { showChasingStars(); }

void AI_Manager::showChasingStars() {
    if (PlayerCanvas::instance && PlayerCanvas::instance->ChasingStars) PlayerCanvas::instance->ChasingStars->setActive(true);
}

// Covers the gangs of the remaining sites but not the player's crew, and changes only the state,
// whereas remainIdle also resets the unit's AI.
void AI_Manager::ResetAll() {
    for (const eng::Ref<GG_Manager>& group : AllGangGroups) {
        if (!group) continue;
        for (const eng::Ref<GM_Controller>& m : group->groupMemebers)
            if (m && m->AIcontroller) m->AIcontroller->aIState = GM_AI::AIState::idle;
    }
}

// Hides the bars of the remaining gangs, the player's crew and the boss, each of which may be
// absent.
void AI_Manager::TurnOffHealtBars() {
    for (const eng::Ref<GG_Manager>& group : AllGangGroups)
        if (group)
            for (const eng::Ref<GM_Controller>& m : group->groupMemebers) hideBar(m);
    if (CrewManager::instance && CrewManager::instance->playerGang)
        for (const eng::Ref<GM_Controller>& m : CrewManager::instance->playerGang->groupMemebers) hideBar(m);
    if (PlayerController::instance) hideBar(PlayerController::instance->controller);
}

GETAWAY_COMPONENT(AI_Manager,
    field("AllObjectives", &AI_Manager::AllObjectives),
    field("awaitingNewObjective", &AI_Manager::awaitingNewObjective),
    op("RunPolice", &AI_Manager::RunPolice));
