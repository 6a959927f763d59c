// A whole fight through the program, on the small arena of tests/data/fight: the boss with two crew
// members beside him and a rival gang of four in his reach. The report, the timeline, the log, the
// money, the save and the analytics must tell the same story; a tap on the end panel's button
// starts the next level after a win and the same one after a loss.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/state/SaveData.hpp"
#include "tests/game/state/StateWorld.hpp"

namespace fs = std::filesystem;

namespace {

class FightRun : public ::testing::Test {
protected:
    void SetUp() override { fs::copy(GETAWAY_SOURCE_DIR "/tests/data/fight", dir / "arena", fs::copy_options::recursive); }

    // Makes the rivals strong enough to win: much health and heavy shots.
    void strengthenRivals() {
        const fs::path scene = dir / "arena/scenes/Main.json";
        nlohmann::json j = nlohmann::json::parse(state_test::readBytes(scene));
        for (auto& o : j["objects"])
            if (o.value("name", "") == "Arena")
                for (auto& c : o["children"])
                    if (c.value("name", "") == "Site") c["children"][0]["components"][0]["fields"] = {{"weaponDamage", 30}, {"MembersHealth", 400}};
        state_test::writeBytes(scene, j.dump());
    }
    // A tap on the end panel's button (the centre of the screen, 160 below it) at t.
    void tapPanelButtonAt(double t) {
        std::ofstream(dir / "script.jsonl") << nlohmann::json{{"t", t}, {"finger", 0}, {"phase", "down"}, {"x", 360}, {"y", 800}}.dump() << "\n"
                                            << nlohmann::json{{"t", t + 0.1}, {"finger", 0}, {"phase", "up"}, {"x", 360}, {"y", 800}}.dump() << "\n";
    }
    nlohmann::json run(double seconds) {
        const std::string cmd = "cd '" + dir.string() + "' && '" GETAWAY_BINARY "' --headless --seconds " + std::to_string(seconds) +
                                " --content arena --input-script script.jsonl --report r.json --data-dir data > out.txt 2> err.txt";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << state_test::readBytes(dir / "err.txt");
        return nlohmann::json::parse(state_test::readBytes(dir / "r.json"));
    }
    std::vector<nlohmann::json> events(const nlohmann::json& report, const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : report["timeline"])
            if (e["event"] == name) out.push_back(e);
        return out;
    }
    int countLines(const std::string& text, const std::string& line) const {
        std::istringstream in(text);
        int n = 0;
        for (std::string l; std::getline(in, l);) n += l == line;
        return n;
    }
    // The sounds of the winning fight and the panel's restart, counted in `sounds` (played or
    // silenced): a fall per death, a hit per shot, a coin per kill the boss was paid for, a sting
    // per win and the panel button's tap.
    void expectWinningFightSounds(const nlohmann::json& report, const nlohmann::json& sounds) const {
        const auto died = events(report, "unit died");
        const auto byBoss = std::count_if(died.begin(), died.end(), [](const nlohmann::json& d) { return d["by"] == "Boss"; });
        EXPECT_EQ(sounds["fall"], died.size());
        EXPECT_GT(sounds["shot"], 0);
        EXPECT_EQ(sounds["hit"], sounds["shot"]);
        EXPECT_EQ(sounds["cash"], byBoss);
        EXPECT_EQ(sounds["win"], 2);
        EXPECT_EQ(sounds["tap"], 1);
    }
    SaveData saved() const {
        std::string error;
        return SaveData::fromXml(state_test::readBytes(dir / "data/progress.save"), error).value_or(SaveData{});
    }

    state_test::TempDir temp;
    const fs::path dir = temp.path();
};

} // namespace

TEST_F(FightRun, TheCrewWipesOutTheGangWinsAndTheNextLevelStartsFromTheWinningPanel) {
    tapPanelButtonAt(6);
    const nlohmann::json r = run(12);
    const auto won = events(r, "level won");
    ASSERT_EQ(won.size(), 2u) << r["timeline"].dump(1);
    EXPECT_EQ(won[0]["level"], 1);
    EXPECT_EQ(won[1]["level"], 2);   // the restart from the panel played the next level
    EXPECT_EQ(events(r, "gang wiped").size(), 2u);
    EXPECT_EQ(events(r, "gang alerted")[0]["target"], "Boss");

    // Every death is on the timeline with its killer; the boss's kills paid 10 each.
    const auto died = events(r, "unit died");
    int rivals = 0, byBoss = 0, crew = 0;
    for (const auto& d : died) {
        rivals += d["kind"] == "rival";
        crew += d["kind"] == "crew";
        byBoss += d["by"] == "Boss";
    }
    EXPECT_EQ(rivals, 8);
    EXPECT_GT(byBoss, 0);
    EXPECT_FLOAT_EQ(r["game"]["currency"].get<float>(), 10.0f * byBoss);
    EXPECT_EQ(countLines(state_test::readBytes(dir / "err.txt"), "Crew Has died"), crew);

    EXPECT_EQ(r["game"]["outcome"], "won");
    EXPECT_EQ(r["game"]["levelNo"], 3);
    EXPECT_EQ(saved().playerSaveData.levelNo, 3);
    const nlohmann::json& gang = r["units"][0];
    EXPECT_EQ(gang["name"], "Gang");
    EXPECT_EQ(gang["side"], "rival");
    EXPECT_EQ(gang["alive"], 0);
    EXPECT_EQ(gang["dead"], 4);
    EXPECT_FALSE(r["boss"]["isDead"].get<bool>());
    const std::string analytics = state_test::readBytes(dir / "data/analytics.jsonl");
    EXPECT_NE(analytics.find("level_completed"), std::string::npos);

    expectWinningFightSounds(r, r["sound"]["played"]);
    EXPECT_EQ(r["sound"]["silenced"], nlohmann::json::object());
}

// The same fight with the sound setting off, as an earlier run left it in the save: every sound is
// asked for as often as with the sound on, and none of them is heard.
TEST_F(FightRun, WithTheSoundSettingOffTheFightSoundsAreCountedButNoneHeard) {
    tapPanelButtonAt(6);
    run(0.1);   // a first run writes the new player's save
    SaveData save = saved();
    ASSERT_TRUE(save.playerSaveData.isSoundOn) << "a new player starts with the sound on";
    save.playerSaveData.isSoundOn = false;
    state_test::writeBytes(dir / "data/progress.save", save.toXml());

    const nlohmann::json r = run(12);
    ASSERT_EQ(events(r, "level won").size(), 2u) << r["timeline"].dump(1);
    EXPECT_EQ(r["sound"]["muted"], true);
    EXPECT_EQ(r["sound"]["played"], nlohmann::json::object()) << "nothing heard";
    expectWinningFightSounds(r, r["sound"]["silenced"]);
}

TEST_F(FightRun, TheBossesDeathLosesAndTheLosingPanelReplaysTheSameLevel) {
    strengthenRivals();
    tapPanelButtonAt(5);
    const nlohmann::json r = run(9);
    const auto lost = events(r, "level lost");
    ASSERT_EQ(lost.size(), 2u) << r["timeline"].dump(1);
    EXPECT_EQ(lost[0]["level"], 1);
    EXPECT_EQ(lost[1]["level"], 1);
    EXPECT_TRUE(events(r, "level won").empty());
    int crew = 0, boss = 0;
    for (const auto& d : events(r, "unit died")) {
        crew += d["kind"] == "crew";
        boss += d["kind"] == "boss";
    }
    EXPECT_EQ(boss, 2);
    EXPECT_EQ(r["sound"]["played"]["lose"], 2);
    EXPECT_EQ(countLines(state_test::readBytes(dir / "err.txt"), "Crew Has died"), crew);
    EXPECT_EQ(r["game"]["outcome"], "lost");
    EXPECT_TRUE(r["boss"]["isDead"].get<bool>());
    EXPECT_EQ(r["game"]["levelNo"], 1);
    EXPECT_NE(state_test::readBytes(dir / "data/analytics.jsonl").find("level_failed"), std::string::npos);
    // The saved crew never drops below one.
    EXPECT_GE(saved().playerSaveData.CurrentCrewNumber, 1);
}
