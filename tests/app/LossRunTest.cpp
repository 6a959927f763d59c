// The two ways to lose a level of the shipped game, played by the autopilot from prepared data: the
// boss shot dead by a gang too strong for him, and the van wrecked by the police. Either way the
// losing panel comes up, the analytics log has the failure, the save keeps the level, pausing and
// resuming there gives nobody the stick, and a tap on the panel's RETRY plays the same level again.
// Read from the report, the save and the log only.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "game/state/SaveData.hpp"
#include "tests/app/ShippedGame.hpp"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> events(const nlohmann::json& report) {
    std::vector<std::string> out;
    for (const auto& e : report["timeline"]) out.push_back(e["event"]);
    return out;
}

std::vector<std::string> analyticsEvents(const fs::path& file) {
    std::vector<std::string> out;
    std::istringstream in(state_test::readBytes(file));
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line).at("event"));
    return out;
}

// The shipped level data in a folder of its own, with every rival gang shooting hard and hard to kill.
void strongGangs(ShippedGame& game, const fs::path& folder) {
    fs::copy(GETAWAY_SOURCE_DIR "/content", folder, fs::copy_options::recursive);
    const fs::path gang = folder / "templates/RivalGang.json";
    nlohmann::json j = nlohmann::json::parse(state_test::readBytes(gang));
    j["components"][0]["fields"] = {{"weaponDamage", 40}, {"MembersHealth", 400}};
    state_test::writeBytes(gang, j.dump());
    game.options().contentDir = folder.string();
}

// A save whose van has a single point of health: the police's first hit wrecks it.
void frailVan(ShippedGame& game) {
    SaveData save;
    save.saveName = "progress";
    save.playerSaveData.VanHealth = 1;
    state_test::writeBytes(game.dataDir() / "progress.save", save.toXml());
}

std::string tapAt(double t, int x, int y) {
    return nlohmann::json{{"t", t}, {"finger", 0}, {"phase", "down"}, {"x", x}, {"y", y}}.dump() + "\n" +
           nlohmann::json{{"t", t + 0.1}, {"finger", 0}, {"phase", "up"}, {"x", x}, {"y", y}}.dump() + "\n";
}

} // namespace

TEST(LossRun, ABossShotDeadOrAWreckedVanLosesAndRetryReplaysTheSameLevel) {
    state_test::TempDir temp;
    struct Case {
        const char* what;
        std::function<void(ShippedGame&)> prepare;
        nlohmann::json cause;   // what the timeline's entry for the end of the level carries
    };
    const Case cases[] = {
        {"the boss's death", [&](ShippedGame& g) { strongGangs(g, temp.path() / "content"); }, {{"event", "unit died"}, {"kind", "boss"}}},
        {"the van's wreck", frailVan, {{"event", "van wrecked"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShippedGame game;
        game.options().autopilot = true;
        c.prepare(game);
        ASSERT_TRUE(game.start()) << game.error();
        nlohmann::json r;
        double t = 0;
        while (t < 120 && r["game"]["outcome"] != "lost") r = game.runUntil(t += 0.25);
        ASSERT_EQ(r["game"]["outcome"], "lost") << r["timeline"].dump(1);

        const std::vector<std::string> got = events(r);
        const auto lost = std::find(got.begin(), got.end(), "level lost");
        EXPECT_EQ(std::count(got.begin(), got.end(), "level lost"), 1);
        const nlohmann::json& timeline = r["timeline"];
        const auto cause = std::find_if(timeline.begin(), timeline.end(), [&](const nlohmann::json& e) {
            for (const auto& [key, value] : c.cause.items())
                if (e.value(key, nlohmann::json()) != value) return false;
            return true;
        });
        ASSERT_NE(cause, timeline.end()) << timeline.dump(1);
        EXPECT_LT(cause - timeline.begin(), lost - got.begin()) << "the level is lost by it";
        EXPECT_EQ(r["hud"]["panels"]["losing"], true);
        EXPECT_EQ(r["campaign"]["levelsLost"], 1);
        EXPECT_EQ(r["campaign"]["levels"].back()["ended"], "lost");
        const std::vector<std::string> analytics = analyticsEvents(game.dataDir() / "analytics.jsonl");
        EXPECT_EQ(std::count(analytics.begin(), analytics.end(), "level_failed"), 1);
        EXPECT_EQ(analytics.back(), "level_failed");
        std::string error;
        const auto saved = SaveData::fromXml(state_test::readBytes(game.dataDir() / "progress.save"), error);
        ASSERT_TRUE(saved) << error;
        EXPECT_EQ(saved->playerSaveData.levelNo, 1);

        // Escape pauses and resumes on the panel, then the throttle is held: nothing drives, not
        // even the wrecked van, and input stays off. A van wrecked at speed still rolls, and the
        // police car may nudge it, so the throttle's stretch is held against the stretch just before
        // it: rolling and nudged it goes 0.12 to 0.14 in each; driven, 0.29.
        auto key = [](double at, const char* name, const char* phase) {
            return nlohmann::json{{"t", at}, {"key", name}, {"phase", phase}}.dump() + "\n";
        };
        auto moved = [](const nlohmann::json& from, const nlohmann::json& to) {
            return std::hypot(to[0].get<double>() - from[0].get<double>(), to[2].get<double>() - from[2].get<double>());
        };
        const nlohmann::json before = r;
        game.addInput(key(t + 0.02, "Escape", "down") + key(t + 0.04, "Escape", "up") + key(t + 0.06, "Escape", "down") +
                      key(t + 0.08, "Escape", "up"));
        const nlohmann::json resumed = game.runUntil(t + 0.1);
        game.addInput(key(t + 0.1, "Up", "down") + key(t + 0.19, "Up", "up"));
        r = game.runUntil(t + 0.2);
        EXPECT_EQ(r["game"]["gameInputEnabled"], false);
        const double rolled = moved(before["van"]["position"], resumed["van"]["position"]);
        const double driven = moved(resumed["van"]["position"], r["van"]["position"]);
        EXPECT_LE(driven, rolled + 0.06) << "the van drove behind the panel";
        EXPECT_LE(moved(before["boss"]["position"], r["boss"]["position"]), rolled + driven + 0.01) << "the boss moved on his own";

        // RETRY, in the middle of the panel below the title, tapped as soon as the panel is seen.
        const double tap = t + 0.21;
        game.addInput(tapAt(tap, 360, 800));
        r = game.runUntil(t + 3);
        double restarted = -1;
        for (const auto& e : r["timeline"])
            if (e["event"] == "level restarted") restarted = e["t"];
        EXPECT_NEAR(restarted, tap + 0.1, 0.05) << "the tap's release restarts";
        EXPECT_EQ(r["hud"]["panels"]["losing"], false);
        EXPECT_NE(r["game"]["outcome"], "lost");
        EXPECT_EQ(r["level"]["levelNo"], 1);
        EXPECT_TRUE(r["level"]["hasLoadedLevel"].get<bool>());
        EXPECT_EQ(r["level"]["levelObject"], "Level1");
        const nlohmann::json& campaign = r["campaign"];
        EXPECT_EQ(campaign["restarts"], 1);
        ASSERT_EQ(campaign["levels"].size(), 2u) << campaign.dump(1);
        EXPECT_EQ(campaign["levels"][0]["level"], 1);
        EXPECT_EQ(campaign["levels"][1], (nlohmann::json{{"level", 1}, {"ended", "playing"}, {"seconds", campaign["levels"][1]["seconds"]}}));
        EXPECT_GT(campaign["levels"][1]["seconds"].get<double>(), 1.0);
    }
}
