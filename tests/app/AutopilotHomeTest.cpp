// From a fresh save the autopilot plays the first robbery through to home and out again: the chase
// starts when the boss boards with the cash, the van parks at the mansion, the chase ends, the crew
// is whole again and walks in to its places, the escape objective completes, the gun the chain asks
// for is bought at its station, and the boss boards the van for the next site. Money and the save file agree with the
// timeline. The check reads only the report and the save file.
#include <gtest/gtest.h>

#include "game/state/SaveData.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

std::vector<nlohmann::json> named(const nlohmann::json& report, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (const auto& e : report["timeline"])
        if (e["event"] == name) out.push_back(e);
    return out;
}

double firstAt(const nlohmann::json& report, const std::string& name) {
    for (const auto& e : report["timeline"])
        if (e["event"] == name) return e["t"];
    return -1;
}

} // namespace

TEST(AutopilotHome, TheFirstRobberyEndsAtHomeWithTheGunBoughtAndTheBossOffToTheNextSite) {
    ShippedGame game;
    game.options().autopilot = true;
    ASSERT_TRUE(game.start()) << game.error();
    nlohmann::json r;
    for (double t = 5; t <= 180 && game.session().autopilot()->rounds() == 0; t += 5) r = game.runUntil(t);
    ASSERT_TRUE(game.session().autopilot()->rounds() > 0) << r["timeline"].dump(1);
    r = game.runUntil(r["time"].get<double>() + 0.5);

    // The order of the way home, among the other milestones.
    const std::vector<std::string> want = {"shop robbed", "boss boarded", "chase started", "parked home", "crew out",
                                           "objective shown", "upgrade bought", "objective completed", "left mansion",
                                           "boss boarded"};
    std::size_t next = 0;
    for (const auto& e : r["timeline"])
        if (next < want.size() && e["event"] == want[next]) ++next;
    EXPECT_EQ(next, want.size()) << r["timeline"].dump(1);

    ASSERT_EQ(named(r, "parked home").size(), 1u);
    const double home = firstAt(r, "parked home");
    EXPECT_GT(firstAt(r, "police back to base"), firstAt(r, "chase started"));
    EXPECT_LE(firstAt(r, "police back to base"), home) << "parking ends the chase";
    EXPECT_FALSE(r["police"]["chasing"].get<bool>());
    EXPECT_FALSE(r["mansion"]["parkingShown"].get<bool>());

    // Chain: robbery, escape (at parking) and the gun, each paid once.
    const auto completed = named(r, "objective completed");
    ASSERT_EQ(completed.size(), 3u);
    EXPECT_EQ(completed[1]["number"], 1);
    EXPECT_NEAR(completed[1]["t"].get<double>(), home, 3.2) << "the escape completes as the van parks";
    EXPECT_EQ(completed[2]["number"], 2);
    EXPECT_EQ(r["objectives"]["type"], "RobShop");

    // The purchase: the weapon's first row, once, with the purchase sound.
    const auto bought = named(r, "upgrade bought");
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0]["kind"], "weapon");
    EXPECT_EQ(bought[0]["level"], 2);
    const int price = bought[0]["price"];
    EXPECT_EQ(r["upgrades"]["weapon"]["level"], 2);
    EXPECT_GE(r["sound"]["played"]["purchase"].get<int>(), 1);

    // Money: 10 a rival the boss shot, 50 for the wiped gang, the cash, three rewards, less the gun.
    int bossKills = 0;
    for (const auto& e : named(r, "unit died")) bossKills += e["by"] == "Boss" && e["kind"] == "rival";
    float rewards = 0;
    for (const auto& e : completed) rewards += e["reward"].get<float>();
    const int cash = named(r, "shop robbed")[0]["cash"];
    const float money = float(10 * bossKills + 50 + cash) + rewards - float(price);
    EXPECT_FLOAT_EQ(r["game"]["currency"].get<float>(), money);

    // The crew is whole: healed at home (if anyone was hurt) and none lost.
    int crewSeen = 0;
    for (const auto& group : r["units"]) {
        if (group["side"] != "crew") continue;
        for (const auto& u : group["units"]) {
            if (u["kind"] != "crew" || u["dead"].get<bool>()) continue;
            ++crewSeen;
            EXPECT_FLOAT_EQ(u["health"].get<float>(), u["maxHealth"].get<float>()) << u.dump();
        }
    }
    EXPECT_GE(crewSeen, 1);
    for (const auto& e : named(r, "crew healed")) EXPECT_GE(e["members"].get<int>(), 1);

    // Every member walked in from the van to his place in the house before the boss left again.
    const auto placed = named(r, "crew at place");
    EXPECT_EQ(int(placed.size()), r["crew"]["inGroup"].get<int>()) << r["timeline"].dump(1);
    const double leftAgain = named(r, "left mansion").back()["t"];
    for (const auto& e : placed) {
        EXPECT_GT(e["t"].get<double>(), home);
        EXPECT_LT(e["t"].get<double>(), leftAgain);
    }

    std::string error;
    const auto saved = SaveData::fromXml(state_test::readBytes(game.dataDir() / "progress.save"), error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->playerSaveData.CurrentWeaponDamageLevel, 2);
    EXPECT_FLOAT_EQ(saved->playerSaveData.PlayerWeaponDamage, 8);
    EXPECT_EQ(saved->playerSaveData.objectiveNumber, 3);
    EXPECT_FLOAT_EQ(saved->playerSaveData.currency, money);
    EXPECT_FALSE(r["boss"]["onFoot"].get<bool>()) << "in the van for the next site";
}
