#pragma once
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/navigation/NavMesh.hpp"
#include "game/combat/CrewManager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/player/VanController.hpp"
#include "tests/game/combat/CombatWorld.hpp"
#include "tests/game/player/VanWorld.hpp"

namespace crew_test {

// The fight's arena with the van 8 up the street, the ground under everyone and a roster of `roster`
// members standing behind the boss, `hired` of them hired; each member walks on a navigation agent.
// The site's gang is `rivals`.
struct CrewWorld {
    state_test::TempDir dir;
    std::unique_ptr<eng::World> world;

    CrewWorld(int roster, int hired, const std::vector<combat_test::Member>& rivals = {}) {
        combat_test::Layout l;
        l.rivals = rivals;
        for (int i = 0; i < roster; ++i) l.crew.push_back({{-3.0f + 1.5f * float(i), 0, -4}});
        l.saveFields = nlohmann::json{{"activeSave", {{"playerSaveData", {{"CurrentCrewNumber", hired}}}}}}.dump();
        nlohmann::json objects = combat_test::arena(l);
        for (auto& o : objects)
            if (o["name"] == "Crew")
                for (auto& member : o["children"]) {
                    // The model rides hidden in the van; the member's own object stays active.
                    const std::string path = "Crew/" + member["name"].get<std::string>();
                    auto& components = member["components"];
                    for (std::size_t c = 0; c < components.size(); ++c)
                        if (components[c]["type"] == "Animator") components.erase(c--);
                    components.push_back({{"type", "NavMeshAgent"}, {"fields", {{"speed", 6}}}});
                    components[1]["fields"]["navMeshAgent"] = {{"ref", path}};
                    components[1]["fields"]["animator"] = {{"ref", path + "/Model"}};
                    member["children"] = {{{"name", "Model"}, {"components", {{{"type", "Animator"}}}}}};
                }
        objects.push_back(van_test::groundObject());
        objects.push_back(van_test::vanObject());
        objects.push_back(boss_test::rigObject());
        const std::string scene = state_test::stateScene("{}", l.saveFields, objects.dump());
        auto content = eng::Content::fromFiles({{"project.json", R"({"tags": ["Untagged", "MainCamera"]})"},
                                                {"scenes/Crew.json", scene},
                                                {"templates/HealthBar.json", combat_test::shippedTemplate("HealthBar")}});
        world = std::make_unique<eng::World>(eng::WorldConfig{1, content});
        world->service<eng::Storage>().setDataDir(dir.path());
        world->loadSceneNow("Crew");
        world->service<eng::NavMesh>().build();
        frames(1);
        GameManager::instance->hasLoadedLevel = true;
        GameManager::instance->gameInputEnabled = true;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
    }
    VanController& van() const { return *VanController::instance; }
    PlayerController& boss() const { return *PlayerController::instance; }
    CrewManager& roster() const { return *CrewManager::instance; }
    GG_Manager& group() const { return *roster().playerGang; }
    GM_Controller& member(int i) const { return *roster().AllPlayerCrew[std::size_t(i)]; }
    int saved() const { return SaveManager::instance->activeSave.playerSaveData.CurrentCrewNumber; }
    // Out of the mansion door: the boss walks to the van and boards, then the crew runs in.
    void boardEveryone() {
        PlayerController::instance->SetOutMansion();
        for (int i = 0; i < 60 * 15 && van()._vanState != VanController::VanState::drving; ++i) frames();
    }
};

} // namespace crew_test
