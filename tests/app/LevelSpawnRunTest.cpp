#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "game/player/PlayerController.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/SaveData.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

// The shipped game started from a save at each level number: the spawner builds the level the
// counting rules choose (each of the four entries its own town; past the last
// entry a random one), themes it and shows that level's targets bar, and the report says so.
TEST(LevelSpawnRun, EachLevelNumberOfTheSaveStartsItsLevelWithATheme) {
    const std::set<std::string> themes = {"Day", "Dusk", "Night"};
    for (int levelNo = 1; levelNo <= 5; ++levelNo) {
        SCOPED_TRACE(levelNo);
        ShippedGame game;
        SaveData save;
        save.saveName = "progress";
        save.playerSaveData.levelNo = save.playerSaveData.levelNoText = levelNo;
        save.playerSaveData.CurrentCrewNumber = 1;
        save.playerSaveData.objectiveCompleted = 1;
        state_test::writeBytes(game.dataDir() / "progress.save", save.toXml());
        ASSERT_TRUE(game.start()) << game.error();
        const nlohmann::json report = game.runUntil(0.5);

        const nlohmann::json& level = report.at("level");
        EXPECT_EQ(level.at("levelNo"), levelNo);
        EXPECT_TRUE(level.at("hasLoadedLevel").get<bool>());
        const int index = level.at("levelIndex");
        ASSERT_TRUE(index >= 0 && index < 4) << index;
        EXPECT_EQ(level.at("levelObject"), "Level" + std::to_string(index + 1));
        if (levelNo <= 4) {
            EXPECT_EQ(index, levelNo - 1);
        }
        EXPECT_TRUE(themes.count(level.at("theme").get<std::string>())) << level.at("theme");
        EXPECT_TRUE(level.at("environment").is_string());

        const nlohmann::json& targets = report.at("targets");
        EXPECT_EQ(targets.at("bar"), "Level " + std::to_string(index + 1));
        // The first two towns have three sites, the last two four: one target each, the last the gang
        // boss. One shop robbed marks the first site's target and only that one.
        const std::size_t sites = index < 2 ? 3 : 4;
        ASSERT_EQ(targets.at("slots").size(), sites);
        EXPECT_EQ(targets["slots"][0], (nlohmann::json{{"name", "Site 1/Gang/Rival 1"}, {"eliminated", true}}));
        EXPECT_EQ(targets["slots"][1], (nlohmann::json{{"name", "Site 2/Gang/Rival 1"}, {"eliminated", false}}));
        EXPECT_EQ(targets["slots"][sites - 1],
                  (nlohmann::json{{"name", "Site " + std::to_string(sites) + "/Gang/Gang Boss"}, {"eliminated", false}}));
        EXPECT_GT(report.at("culling").at("switchedOff").get<int>(), 0) << "the far end of the town is off";
    }
}

// A town with more targets than the bar's three slots: here every rival gang's first two members
// and the gang boss. The bar grows a slot for each, and every one of them shows, in the order the
// sites come.
TEST(LevelSpawnRun, ATownWithMoreTargetsThanSlotsShowsThemAll) {
    ShippedGame game;
    const std::filesystem::path content = game.dataDir().parent_path() / "content";
    std::filesystem::copy(GETAWAY_SOURCE_DIR "/content", content, std::filesystem::copy_options::recursive);
    nlohmann::json town = nlohmann::json::parse(state_test::readBytes(content / "towns/Level3.json"));
    nlohmann::json& sites = town.at("sites");
    for (std::size_t i = 0; i + 1 < sites.size(); ++i) {
        sites[i].erase("target");
        sites[i]["overrides"]["Gang/Rival 2"]["GM_Controller"]["isTarget"] = true;
    }
    state_test::writeBytes(content / "towns/Level3.json", town.dump());
    game.options().contentDir = content.string();
    SaveData save;
    save.saveName = "progress";
    save.playerSaveData.levelNo = save.playerSaveData.levelNoText = 3;
    state_test::writeBytes(game.dataDir() / "progress.save", save.toXml());
    ASSERT_TRUE(game.start()) << game.error();
    const nlohmann::json report = game.runUntil(0.5);

    const nlohmann::json& slots = report.at("targets").at("slots");
    std::vector<std::string> names;
    for (const auto& slot : slots) names.push_back(slot.at("name").is_string() ? slot.at("name").get<std::string>() : "");
    const std::vector<std::string> want = {"Site 1/Gang/Rival 1", "Site 1/Gang/Rival 2", "Site 2/Gang/Rival 1",
                                           "Site 2/Gang/Rival 2", "Site 3/Gang/Rival 1", "Site 3/Gang/Rival 2",
                                           "Site 4/Gang/Gang Boss"};
    EXPECT_EQ(names, want);
}

// A copy of the level data with a fifth town, added as a designer adds one: the town file, its entry
// in the level list and its targets bar in the HUD. Nothing else says how many towns there are: the
// fourth win leads to the fifth town, the fifth win ends the game and leads back to the first, and
// the HUD's level row counts on.
TEST(LevelSpawnRun, AFifthTownInTheLevelListIsPlayedAfterTheFourth) {
    ShippedGame game;
    const std::filesystem::path content = game.dataDir().parent_path() / "content";
    std::filesystem::copy(GETAWAY_SOURCE_DIR "/content", content, std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(content / "towns/Level1.json", content / "towns/Level5.json");
    auto edit = [&](const char* file, const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json j = nlohmann::json::parse(state_test::readBytes(content / file));
        change(j);
        state_test::writeBytes(content / file, j.dump());
    };
    edit("scenes/Main.json", [](nlohmann::json& scene) {
        for (auto& object : scene.at("objects"))
            if (object.value("name", "") == "Levels") object["components"][0]["fields"]["levels"].push_back({{"template", "Level5"}});
    });
    edit("templates/HUD.json", [](nlohmann::json& hud) {
        for (auto& child : hud.at("children"))
            if (child.at("name") == "Targets") {
                child["components"][1]["fields"]["levelTargets"].push_back({{"ref", "Targets/Level 5"}});
                child["children"].push_back({{"template", "TargetsBar"}, {"name", "Level 5"}});
            }
    });
    game.options().contentDir = content.string();
    SaveData save;
    save.saveName = "progress";
    save.playerSaveData.levelNo = save.playerSaveData.levelNoText = save.playerSaveData.specialLevel = 4;
    state_test::writeBytes(game.dataDir() / "progress.save", save.toXml());
    ASSERT_TRUE(game.start()) << game.error();

    double t = 0.5;
    auto winAndGoOn = [&] {
        PlayerController::instance->playerWon();
        GameManager::instance->RestartFunction();   // the winning panel's button
        t += 0.5;
        return game.runUntil(t);
    };
    nlohmann::json r = game.runUntil(t);
    ASSERT_EQ(r["level"]["levelObject"], "Level4");
    EXPECT_EQ(r["game"]["finalLevelNo"], 5);
    EXPECT_EQ(r["hud"]["levelTexts"], nlohmann::json::array({"Lv 4"}));

    r = winAndGoOn();
    EXPECT_EQ(r["level"]["levelObject"], "Level5");
    EXPECT_EQ(r["targets"]["bar"], "Level 5");
    EXPECT_EQ(r["save"]["playerSaveData"]["levelNo"], 5);
    EXPECT_EQ(r["hud"]["levelTexts"], nlohmann::json::array({"Lv 5"}));
    EXPECT_EQ(state_test::readBytes(game.dataDir() / "analytics.jsonl").find("game_ended"), std::string::npos)
        << "the fourth town does not end the game";

    r = winAndGoOn();
    EXPECT_EQ(r["level"]["levelObject"], "Level1");
    EXPECT_EQ(r["game"]["levelNoText"], 6);
    EXPECT_EQ(r["hud"]["levelTexts"], nlohmann::json::array({"Lv 6"}));
    EXPECT_NE(state_test::readBytes(game.dataDir() / "analytics.jsonl").find("game_ended"), std::string::npos)
        << "the fifth town ends it";
}

} // namespace
