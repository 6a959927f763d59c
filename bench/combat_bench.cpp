// Combat: one frame of a crowded fight (unit AI, target selection, hand weapons, health bars, with
// the navigation crowd and physics under them), and target selection alone, per unit, to show that
// its cost per unit stays flat as the fight grows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"
#include "game/combat/AI_Manager.hpp"
#include "game/combat/CrewManager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_AI.hpp"
#include "game/combat/GM_Controller.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

nlohmann::json unit(const std::string& name, const std::string& path, const std::string& group, bool team, float x, float z) {
    return {
        {"name", name},
        {"transform", {{"position", {x, 0, z}}}},
        {"components",
         {{{"type", "GM_Controller"}, {"fields", {{"AIcontroller", {{"ref", path}}}, {"weaponController", {{"ref", path}}},
                                                 {"healthBarPrefab", {{"template", "Bar"}}}}}},
          {{"type", "GM_AI"}, {"fields", {{"navMeshAgent", {{"ref", path}}}, {"animator", {{"ref", path}}},
                                          {"gangGroupManager", {{"ref", group}}}, {"TeamPlayer", team}}}},
          {{"type", "NavMeshAgent"}, {"fields", {{"speed", 4.5}, {"radius", 0.4}, {"stoppingDistance", 0.5}}}},
          {{"type", "WeaponController"}, {"fields", {{"weaponFireRate", 20}}}},
          {{"type", "Animator"}},
          {{"type", "Rigidbody"}, {"fields", {{"isKinematic", true}, {"useGravity", false}}}},
          {{"type", "CapsuleCollider"}, {"fields", {{"center", {0, 0.9, 0}}, {"radius", 0.35}, {"height", 1.8}}}}}},
    };
}

enum class Layout {
    Blocks,   // two facing blocks in rows of 30, 1.5 apart, 6 between the blocks: the back rows chase
    Mixed,    // a checkerboard 3 apart, as wide as it is deep: everyone has an enemy at hand
};

// Two sides of n / 2 units each on a flat navigation mesh of 200 × 200, with the boss in the middle,
// the HUD's health panel and a camera.
std::shared_ptr<const eng::Content> fight(int n, Layout layout) {
    const int side = n / 2;
    const int columns = layout == Layout::Blocks ? 30 : int(std::ceil(std::sqrt(double(n))));
    nlohmann::json rivals = nlohmann::json::array(), crew = nlohmann::json::array(), roster = nlohmann::json::array();
    auto place = [&](int k, float& x, float& z) {   // k-th square of the checkerboard
        x = (float(k % columns) - float(columns) / 2) * 3;
        z = (float(k / columns) - float(columns) / 2) * 3;
    };
    for (int i = 0; i < side; ++i) {
        float rx, rz, cx, cz;
        if (layout == Layout::Blocks) {
            rx = cx = (float(i % columns) - float(columns) / 2) * 1.5f;
            rz = 3 + float(i / columns) * 1.5f;
            cz = -3 - float(i / columns) * 1.5f;
        } else {
            int k = 2 * i;
            if ((k / columns) % 2 == 1 && columns % 2 == 0) ++k;   // alternate the colours row by row
            place(k, rx, rz);
            place(k + ((k / columns) == ((k + 1) / columns) ? 1 : -1), cx, cz);
        }
        const std::string r = "Rival " + std::to_string(i), c = "Crew " + std::to_string(i);
        rivals.push_back(unit(r, "Site/Gang/" + r, "Site/Gang", false, rx, rz));
        crew.push_back(unit(c, "Crew/" + c, "Crew", true, cx, cz));
        roster.push_back({{"ref", "Crew/" + c}});
    }
    nlohmann::json objects = {
        {{"name", "HUD"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}}, {{"type", "MainCanvas"}, {"fields", {{"healthPanel", {{"ref", "HUD/Health"}}}}}}}},
         {"children", {{{"name", "Health"}, {"components", {{{"type", "RectTransform"}}}}}}}},
        {{"name", "Camera"}, {"tag", "MainCamera"}, {"transform", {{"position", {0, 30, -30}}, {"rotation", {45, 0, 0}}}}, {"components", {{{"type", "Camera"}}}}},
        {{"name", "Ground"}, {"transform", {{"position", {0, -0.5, 0}}, {"scale", {200, 1, 200}}}},
         {"components", {{{"type", "NavMeshSurface"}}, {{"type", "NavMeshSource"}}}}},
        {{"name", "Boss"}, {"components", {{{"type", "PlayerController"}, {"fields", {{"cantFight", true}}}},
                                           {{"type", "GM_Controller"}, {"fields", {{"isPlayer", true}, {"weaponController", {{"ref", "Boss"}}}, {"health", 1e9}}}},
                                           {{"type", "WeaponController"}, {"fields", {{"weaponRange", 40}}}}}}},
        {{"name", "Site"}, {"components", {{{"type", "ObjectiveManager"}, {"fields", {{"gG_Manager", {{"ref", "Site/Gang"}}}}}}}},
         {"children", {{{"name", "Gang"}, {"components", {{{"type", "GG_Manager"}, {"fields", {{"weaponDamage", 1}, {"MembersHealth", 1e9}}}}}}, {"children", rivals}}}}},
        {{"name", "Crew"}, {"components", {{{"type", "GG_Manager"}, {"fields", {{"weaponDamage", 1}, {"MembersHealth", 1e9}}}},
                                           {{"type", "CrewManager"}, {"fields", {{"playerGang", {{"ref", "Crew"}}}, {"AllPlayerCrew", roster}}}}}},
         {"children", crew}},
        {{"name", "AI"}, {"components", {{{"type", "AI_Manager"}, {"fields", {{"AllObjectives", {{{"ref", "Site"}}}}}}}}}},
    };
    const nlohmann::json bar = {{"name", "Bar"}, {"components", {{{"type", "RectTransform"}}, {{"type", "HealthBar"}}}}};
    return eng::Content::fromFiles({{"project.json", R"({"tags": ["Untagged", "MainCamera"]})"},
                                    {"scenes/Fight.json", nlohmann::json{{"objects", objects}}.dump()},
                                    {"templates/Bar.json", bar.dump()}});
}

// The fight under way: everyone has picked a target and a second of fighting has passed.
std::unique_ptr<eng::World> startFight(int n, Layout layout) {
    auto w = std::make_unique<eng::World>(eng::WorldConfig{1, fight(n, layout)});
    w->loadSceneNow("Fight");
    w->frame(kFrame);
    // Without a save the roster hires one member; the crew group takes in every one of them.
    GG_Manager& crew = *CrewManager::instance->playerGang;
    crew.groupMemebers.clear();
    crew.GetAllGangMembers();
    w->frame(kFrame);
    for (GG_Manager* g : {CrewManager::instance->playerGang.get(), AI_Manager::instance->currentGroup()})
        for (const auto& m : g->groupMemebers) m->GetTarget();
    for (int i = 0; i < 60; ++i) w->frame(kFrame);
    return w;
}

int fighting(eng::World&) {
    int n = 0;
    for (GG_Manager* g : {CrewManager::instance->playerGang.get(), AI_Manager::instance->currentGroup()})
        for (const auto& m : g->groupMemebers) {
            const auto s = m->AIcontroller->aIState;
            n += s == GM_AI::AIState::fighting || s == GM_AI::AIState::chasing;
        }
    return n;
}

void BM_CombatFrame(benchmark::State& state) {
    const int n = int(state.range(0));
    auto w = startFight(n, Layout::Blocks);
    for (auto _ : state) w->frame(kFrame);
    state.counters["units"] = n;
    state.counters["fighting"] = fighting(*w);
}
BENCHMARK(BM_CombatFrame)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);

// One search of the closest enemy for every fighting unit, as a frame of fighting makes, with the
// rebuild of both sides' grids that the first search of a frame does.
void BM_TargetSelection(benchmark::State& state) {
    const int n = int(state.range(0));
    auto w = startFight(n, Layout::Mixed);
    std::vector<GM_Controller*> askers;
    for (GG_Manager* g : {CrewManager::instance->playerGang.get(), AI_Manager::instance->currentGroup()})
        for (const auto& m : g->groupMemebers)
            if (m->AIcontroller->aIState == GM_AI::AIState::fighting) askers.push_back(m);   // who searches each frame
    for (auto _ : state) {
        state.PauseTiming();
        w->frame(0);   // a new frame: the first search of each side rebuilds its grid, as in the game
        state.ResumeTiming();
        for (GM_Controller* u : askers) benchmark::DoNotOptimize(AI_Manager::instance->FindClosestTarget_Crew(u));
    }
    state.counters["units"] = n;
    state.counters["searching"] = double(askers.size());
    state.counters["per unit"] = benchmark::Counter(double(askers.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TargetSelection)->Arg(50)->Arg(300)->Arg(1200)->Unit(benchmark::kMicrosecond);

} // namespace
