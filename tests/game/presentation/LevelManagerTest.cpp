#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/RenderSettings.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Storage.hpp"
#include "game/presentation/LevelManager.hpp"
#include "tests/GlmExpect.hpp"
#include "tests/game/state/StateWorld.hpp"

namespace {

constexpr int kLevels = 5;

nlohmann::json theme(const std::string& name, const char* sky, const char* fog) {
    return {{"themeName", name},
            {"skyboxMaterial", {{"name", name + " sky"}, {"skyColor", sky}, {"horizonColor", fog}, {"ambientColor", sky}, {"sunColor", fog}}},
            {"fogColor", fog}};
}

// The spawner with five levels ("Town 1" ... "Town 5"), a targets bar per level, three themes and
// environment sets of `amount` items between (10, 0, 4) and (20, 1, 6), and a scene object already
// under the environment holder. `fields` are merged over the spawner's.
std::string spawnerScene(const nlohmann::json& fields, int levelNo, int amount) {
    nlohmann::json levels = nlohmann::json::array(), bars = nlohmann::json::array(), barObjects = nlohmann::json::array();
    for (int i = 1; i <= kLevels; ++i) {
        levels.push_back({{"template", "Town " + std::to_string(i)}});
        bars.push_back({{"ref", "Bars/Bar " + std::to_string(i)}});
        barObjects.push_back({{"name", "Bar " + std::to_string(i)}, {"active", false}});
    }
    auto set = [&](const std::string& name) {
        return nlohmann::json{{"environmentName", name},
                              {"spawnableItems", {{{"template", "Rock"}}, {{"template", "Bush"}}}},
                              {"spawnableItemsAmount", amount},
                              {"minSpawnableItemsPosition", {10, 0, 4}},
                              {"maxSpawnableItemsPosition", {20, 1, 6}}};
    };
    nlohmann::json spawner = {
        {"levels", levels}, {"isLevelSpawned", true}, {"levelTheme", {theme("Day", "#4080FF", "#C0E0FF"), theme("Dusk", "#402060", "#F09050"), theme("Night", "#000820", "#102040")}},
        {"isEnvironmentSpawned", true}, {"environmentHolder", {{"ref", "Spawner/Scatter"}}},
        {"environments", {set("Rocks"), set("Bushes")}},
    };
    if (fields.is_object()) spawner.merge_patch(fields);
    const nlohmann::json objects = {
        {{"name", "Sky"}, {"components", {{{"type", "RenderSettings"}}}}},
        {{"name", "Bars"}, {"components", {{{"type", "TargetsBarController"}, {"fields", {{"levelTargets", bars}}}}}}, {"children", barObjects}},
        {{"name", "Spawner"}, {"components", {{{"type", "LevelManager"}, {"fields", spawner}}}},
         {"children", {{{"name", "Scatter"}, {"children", {{{"name", "Placed In The Scene"}}}}}}}},
    };
    return state_test::stateScene(nlohmann::json{{"levelNo", levelNo}}.dump(), "{}", objects.dump());
}

struct SpawnWorld {
    state_test::TempDir dir;
    std::unique_ptr<eng::World> world;

    SpawnWorld(const nlohmann::json& fields, int levelNo = 1, int amount = 6, std::uint64_t seed = 1) {
        std::map<std::string, std::string> files = {
            {"scenes/Spawn.json", spawnerScene(fields, levelNo, amount)},
            {"templates/Rock.json", R"({"name": "Rock", "transform": {"position": [1, 2, 3]}})"},
            {"templates/Bush.json", R"({"name": "Bush"})"},
        };
        for (int i = 1; i <= kLevels; ++i)
            files["templates/Town " + std::to_string(i) + ".json"] = nlohmann::json{{"name", "Town " + std::to_string(i)}}.dump();
        world = std::make_unique<eng::World>(eng::WorldConfig{seed, eng::Content::fromFiles(files)});
        world->service<eng::Storage>().setDataDir(dir.path());
        world->loadSceneNow("Spawn");
        for (int i = 0; i < 2; ++i) world->frame(1.0f / 60);
    }

    LevelManager& spawner() const { return *LevelManager::instance; }
    std::string level() const { return spawner().spawnedLevel() ? spawner().spawnedLevel()->name() : ""; }
    std::vector<int> barsShown() const {
        std::vector<int> out;
        const auto& bars = world->findObject("Bars")->children();
        for (std::size_t i = 0; i < bars.size(); ++i)
            if (bars[i]->activeSelf()) out.push_back(int(i));
        return out;
    }
    const std::vector<eng::GameObject*>& scattered() const { return world->findObject("Scatter")->children(); }
};

// Level number n copies level n - 1 under the spawner and shows bar n - 1; a picked level is copied
// whatever the number, and shows its own bar, so that its targets find one.
TEST(LevelManager, TheLevelNumberChoosesTheLevelAndItsBar) {
    struct Case {
        int levelNo;
        bool picked;
        int levelNumber;
        std::string level;
        int bar;
    };
    const Case cases[] = {
        {1, false, 0, "Town 1", 0}, {3, false, 0, "Town 3", 2}, {5, false, 0, "Town 5", 4},
        {3, true, 1, "Town 2", 1}, {5, true, 0, "Town 1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelNo);
        SpawnWorld w({{"isLevelPicked", c.picked}, {"levelNumber", c.levelNumber}}, c.levelNo);
        EXPECT_EQ(w.level(), c.level);
        EXPECT_EQ(w.spawner().spawnedLevel()->transform().parent(), &w.spawner().transform());
        EXPECT_EQ(w.barsShown(), std::vector<int>{c.bar});
        EXPECT_EQ(GameManager::instance->finalLevelNo, kLevels) << "the level list counts the towns";
    }
}

// Past the last level a random one is copied, and the bar of that same index is shown.
TEST(LevelManager, PastTheLastLevelARandomOneIsCopiedWithItsBar) {
    std::set<int> chosen;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SpawnWorld w({}, 7, 6, seed);
        const int index = w.spawner().spawnedLevelIndex();
        ASSERT_GE(index, 0);
        ASSERT_LT(index, kLevels);
        EXPECT_EQ(w.level(), "Town " + std::to_string(index + 1));
        EXPECT_EQ(w.barsShown(), std::vector<int>{index});
        chosen.insert(index);
    }
    EXPECT_GT(chosen.size(), 1u) << "the same level for every seed";
}

// The theme, fixed or random, puts its sky material's colours and its fog colour on the scene.
TEST(LevelManager, TheThemePutsItsSkyAndFogOnTheScene) {
    for (bool random : {false, true}) {
        SCOPED_TRACE(random);
        SpawnWorld w({{"isThemeRandom", random}, {"themeNumber", 1}});
        const int t = w.spawner().appliedThemeIndex();
        if (!random) {
            EXPECT_EQ(t, 1);
        }
        ASSERT_GE(t, 0);
        ASSERT_LT(t, 3);
        const LevelTheme& theme = w.spawner().levelTheme[std::size_t(t)];
        const eng::RenderSettings& scene = *eng::RenderSettings::find(*w.world);
        EXPECT_EQ(scene.skyMaterial, theme.themeName + " sky");
        EXPECT_EQ(scene.skyColor, theme.skyboxMaterial.skyColor);
        EXPECT_EQ(scene.horizonColor, theme.skyboxMaterial.horizonColor);
        EXPECT_EQ(scene.ambientColor, theme.skyboxMaterial.ambientColor);
        EXPECT_EQ(scene.fogColor, theme.fogColor);
    }
}

// Two rows of amount / 2 items replace what the scene put under the holder: the right row between
// the corners' x, the left row mirrored; the j-th item of a row between min.z × j and max.z × j.
TEST(LevelManager, TheScatterPlacesTwoMirroredRowsSteppingForward) {
    SpawnWorld w({{"environmentNumber", 1}}, 1, 7);
    EXPECT_EQ(w.spawner().spawnedEnvironmentIndex(), 1);
    const auto& items = w.scattered();
    ASSERT_EQ(items.size(), 6u) << "7 items make two rows of 3; the scene's own object is gone";
    for (std::size_t k = 0; k < items.size(); ++k) {
        SCOPED_TRACE(k);
        const glm::vec3 p = items[k]->transform().position();
        const float j = float(k % 3);
        const bool right = k < 3;
        EXPECT_TRUE(items[k]->name() == "Rock" || items[k]->name() == "Bush");
        EXPECT_GE(right ? p.x : -p.x, 10.0f);
        EXPECT_LE(right ? p.x : -p.x, 20.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 1.0f);
        EXPECT_GE(p.z, 4 * j);
        EXPECT_LE(p.z, 6 * j);
    }
}

// One item is the first of the set at its own stored place; none places nothing. A random set is
// one of the sets.
TEST(LevelManager, SmallSetsAndRandomSets) {
    {
        SpawnWorld w({}, 1, 1);
        ASSERT_EQ(w.scattered().size(), 1u);
        EXPECT_EQ(w.scattered()[0]->name(), "Rock");
        expectNear(w.scattered()[0]->transform().position(), {1, 2, 3});
    }
    {
        SpawnWorld w({}, 1, 0);
        EXPECT_TRUE(w.scattered().empty());
    }
    SpawnWorld w({{"isEnvironmentRandom", true}, {"environmentNumber", 9}});
    EXPECT_GE(w.spawner().spawnedEnvironmentIndex(), 0);
    EXPECT_LT(w.spawner().spawnedEnvironmentIndex(), 2);
    EXPECT_EQ(w.scattered().size(), 6u);
}

// Level data naming an entry its list lacks builds nothing of it, and the log says which list and
// which entry.
TEST(LevelManager, EntriesTheListsLackAreSkippedWithAMessage) {
    struct Case {
        nlohmann::json fields;
        int levelNo;
        std::string message;
    };
    const Case cases[] = {
        {{{"isLevelPicked", true}, {"levelNumber", 9}}, 1, "no entry 9 in levels (5 entries)"},
        {{{"isLevelPicked", true}, {"levelNumber", 9}}, 1, "no entry 9 in TargetsBarController.levelTargets (5 entries)"},
        {{{"levels", nlohmann::json::array()}}, 1, "no entry 0 in levels (0 entries)"},
        {{{"themeNumber", 3}}, 1, "no entry 3 in levelTheme (3 entries)"},
        {{{"environmentHolder", nullptr}}, 1, "no environmentHolder to scatter under"},
        {{{"environments", {{{"environmentName", "Bare"}, {"spawnableItemsAmount", 4}}}}}, 1, "environment \"Bare\" has no spawnableItems"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        SpawnWorld w(c.fields, c.levelNo);
        bool said = false;
        for (const std::string& line : w.world->log().lines())
            said = said || (line.find("LevelManager on \"Spawner\"") == 0 && line.find(c.message) != std::string::npos);
        EXPECT_TRUE(said);
    }
}

} // namespace
