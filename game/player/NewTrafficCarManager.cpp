/*
 * Moves the police car to the listed road point closest to the boss when that brings it nearer to
 * him. The candidates are gathered from the live objects, a static function picks one by distance
 * alone, and the car then jumps there.
 */
#include "game/player/NewTrafficCarManager.hpp"

#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/scene/Codec.hpp"
#include "game/player/PlayerController.hpp"
#include "game/player/PoliceController.hpp"

NewTrafficCarManager* NewTrafficCarManager::instance = nullptr;

NewTrafficCarManager::~NewTrafficCarManager() {
    if (instance == this) instance = nullptr;
}

void NewTrafficCarManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

int NewTrafficCarManager::nearestPoint(const std::vector<glm::vec3>& points, const glm::vec3& boss, float within) {
    // The best distance falls with every nearer point, so the nearest wins wherever it is listed.
    float best = within;
    int chosen = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float d = glm::distance(points[i], boss);
        // The comparison is strict, so of two equal points the earlier wins. With `within` 30 and
        // distances 40, 25, 12 and 20, best goes 30, 25, 12 and index 2 is returned.
        if (d < best) {
            best = d;
            chosen = int(i);
        }
    }
    return chosen;
}

void NewTrafficCarManager::SetPoliceToNearestPoint() {
    PoliceController* police = PoliceController::instance;
    PlayerController* boss = PlayerController::instance;
    if (!police || !boss) return;
    std::vector<glm::vec3> points;
    points.reserve(pathPoints.size());
    // Filled in step with `points`, empty references skipped in both, so the chosen index fits
    // this list even where it differs from the one in pathPoints.
    std::vector<eng::GameObject*> objects;
    for (const eng::Ref<eng::GameObject>& p : pathPoints) {
        if (!p) continue;
        points.push_back(p->transform().position());
        objects.push_back(p);
    }
    const glm::vec3 at = boss->transform().position();
    const int chosen = nearestPoint(points, at, glm::distance(police->transform().position(), at));

    eng::NavMeshAgent* agent = police->agent;
    // The agent is switched off during the jump and then gets its former state back, so one that
    // was already disabled stays disabled.
    const bool agentOn = agent && agent->enabled();
    if (agent) agent->setEnabled(false);
    if (chosen >= 0) police->transform().setPosition(objects[std::size_t(chosen)]->transform().position());
    if (agent) agent->setEnabled(agentOn);
}

GETAWAY_COMPONENT(NewTrafficCarManager,
    field("pathPoints", &NewTrafficCarManager::pathPoints),
    op("SetPoliceToNearestPoint", &NewTrafficCarManager::SetPoliceToNearestPoint));
