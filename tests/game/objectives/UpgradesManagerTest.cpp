// The three upgrade stations and their purchases: the price labels, buttons and maximum panels
// against the money, each purchase at no money, at exactly its price and at its maximum, the save,
// the crew growing, and the order of the refresh and the objective's reward.
#include <gtest/gtest.h>

#include "engine/scene/GameObject.hpp"
#include "engine/services/Timeline.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/combat/CrewManager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/objectives/ObjectivesPanelManager.hpp"
#include "game/objectives/UpgradePrefab.hpp"
#include "game/objectives/UpgradesManager.hpp"
#include "tests/game/state/StateWorld.hpp"

namespace {

using Kind = UpgradesManager::Kind;

// Builds one station whose refs are full paths such as "Shop/Crew/Price", so it works only as a
// child of an object named Shop. The label starts as "scene" and the maximum panel starts
// inactive, so a price in the label or a visible panel must come from the code under test.
nlohmann::json station(const std::string& name) {
    const std::string at = "Shop/" + name;
    return {{"name", name},
            {"components", {{{"type", "UpgradePrefab"},
                             {"fields", {{"price", {{"ref", at + "/Price"}}}, {"button", {{"ref", at + "/Buy"}}},
                                         {"maxPanel", {{"ref", at + "/Max"}}}}}}}},
            {"children", {{{"name", "Price"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}, {"fields", {{"text", "scene"}}}}}}},
                          {{"name", "Buy"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Button"}}}}},
                          {{"name", "Max"}, {"active", false}}}}};
}

// Row 0 is what a player at level 1 buys, so the row in use is the level minus one. The four crew
// prices cover the hires from 1 to 5 members. The two weapon rows and two van rows take those
// levels from 1 to 3, where the list ends. Each pair holds the price first, then the damage or
// health it grants.
struct Rows {
    std::vector<int> crew = {100, 200, 300, 400};
    std::vector<std::pair<int, float>> weapon = {{50, 8}, {120, 12}};
    std::vector<std::pair<int, float>> van = {{80, 150}, {160, 220}};
};

// A shop of three stations, a roster of five members, the first CurrentCrewNumber hired, and a crew group, the level's
// maxCrew and an objective chain. `save` is merged over the save's player record.
struct ShopWorld {
    // Declared before the world so that it is destroyed after it: members go in reverse order, and
    // the world's storage points at this directory.
    state_test::TempDir dir;
    std::unique_ptr<eng::World> world;

    // Turns the rows into the shop's fields, puts shop, crew, level and panel into one scene held
    // in memory, loads it and lets it settle. With the default first objective of RobShop no
    // purchase earns a reward, so the money in most tests drops by the price alone.
    ShopWorld(float money, const nlohmann::json& save = {}, int maxCrew = 5, const Rows& rows = {},
              const std::string& firstObjective = "RobShop") {
        nlohmann::json crews = nlohmann::json::array(), weapon = nlohmann::json::array(), van = nlohmann::json::array();
        for (int p : rows.crew) crews.push_back({{"name", "member"}, {"Price", p}});
        for (auto [p, d] : rows.weapon) weapon.push_back({{"name", "gun"}, {"Price", p}, {"Damage", d}});
        for (auto [p, h] : rows.van) van.push_back({{"name", "van"}, {"Price", p}, {"Health", h}});
        nlohmann::json shop = {
            {"name", "Shop"},
            {"components", {{{"type", "UpgradesManager"},
                             {"fields", {{"crews", crews}, {"Weapon", weapon}, {"van", van},
                                         {"CrewUpgrade", {{"ref", "Shop/Crew"}}}, {"WeaponUpgrade", {{"ref", "Shop/Gun"}}},
                                         {"VanUpgrade", {{"ref", "Shop/Van"}}}}}}}},
            {"children", {station("Crew"), station("Gun"), station("Van")}}};
        nlohmann::json roster = nlohmann::json::array(), members = nlohmann::json::array();
        // Every member starts inactive and the roster lists them in order, so a hire can be seen
        // as the group growing. Five members match the default maxCrew; a larger maxCrew in a test
        // would need more of them here.
        for (int i = 1; i <= 5; ++i) {
            const std::string name = "Member " + std::to_string(i);
            members.push_back({{"name", name}, {"active", false}, {"components", {{{"type", "GM_Controller"}}}}});
            roster.push_back({{"ref", "Crew/" + name}});
        }
        nlohmann::json crew = {{"name", "Crew"},
                               {"components", {{{"type", "GG_Manager"}},
                                               {{"type", "CrewManager"}, {"fields", {{"playerGang", {{"ref", "Crew"}}}, {"AllPlayerCrew", roster}}}}}},
                               {"children", members}};
        nlohmann::json chain = {{{"objectiveDescription", "first"}, {"reward", 50}, {"objectiveType", firstObjective}},
                                {{"objectiveDescription", "second"}, {"reward", 50}, {"objectiveType", "RobShop"}}};
        nlohmann::json level = {{"name", "Level"},
                                {"components", {{{"type", "LevelController"}, {"fields", {{"maxCrew", maxCrew}, {"objectivesDatas", chain}}}}}}};
        nlohmann::json panel = {{"name", "Panel"}, {"components", {{{"type", "ObjectivesPanelManager"}}}}};
        nlohmann::json player = {{"CurrentCrewNumber", 1}};
        player.merge_patch(save);
        const std::string scene = state_test::stateScene(nlohmann::json{{"currency", money}}.dump(),
                                                         nlohmann::json{{"activeSave", {{"playerSaveData", player}}}}.dump(),
                                                         nlohmann::json::array({shop, crew, level, panel}).dump());
        auto content = eng::Content::fromFiles({{"scenes/Shop.json", scene}});
        world = std::make_unique<eng::World>(eng::WorldConfig{1, content});
        // Set before the scene loads, so that whatever the game saves lands in the temporary
        // directory, where saved() looks for it.
        world->service<eng::Storage>().setDataDir(dir.path());
        world->loadSceneNow("Shop");
        frames(12);   // the chain shows its first objective
        // The scene already carries this amount. Setting it again makes each test start from
        // exactly `money`, whatever the load and the first frames did. It bypasses the shop, so
        // tests call CheckAvalibailty() before they read labels or buttons that no purchase has
        // refreshed.
        GameManager::instance->currency = money;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
    }
    UpgradesManager& shop() const { return *UpgradesManager::Instance; }
    PlayerSaveData& progress() const { return SaveManager::instance->activeSave.playerSaveData; }
    float money() const { return GameManager::instance->currency; }
    // Goes through the shop's own references and not by object name, so a broken ref in the scene
    // shows up in each test that reads a label, button or panel.
    UpgradePrefab& stationOf(Kind k) const {
        return *(k == Kind::crew ? shop().CrewUpgrade : k == Kind::weapon ? shop().WeaponUpgrade : shop().VanUpgrade);
    }
    std::string label(Kind k) const { return stationOf(k).price->text; }
    bool buyable(Kind k) const { return stationOf(k).button->interactable; }
    bool maxShown(Kind k) const { return stationOf(k).maxPanel->activeSelf(); }
    int level(Kind k) const {
        const PlayerSaveData& p = progress();
        return k == Kind::crew ? p.CurrentCrewNumber : k == Kind::weapon ? p.CurrentWeaponDamageLevel : p.CurrentVanHealthLevel;
    }
    // Calls the purchase method directly and not through the button, so a refusal has to come from
    // the method itself even when the button is off.
    void buy(Kind k) {
        if (k == Kind::crew) shop().UpgradeCrew();
        else if (k == Kind::weapon) shop().UpgradeWeapon();
        else shop().UpgradeVan();
    }
    // A completed purchase adds one entry and a refused one adds none, which tells a refusal from
    // a purchase that merely left the money unchanged.
    std::size_t bought() const { return world->service<eng::Timeline>().count("upgrade bought"); }
    // Reads the save back from disk, so it proves that the purchase was written and not only
    // changed in memory. A file that does not parse gives a default SaveData and drops the error
    // text.
    SaveData saved() const {
        std::string error;
        auto r = SaveData::fromXml(state_test::readBytes(dir.path() / "test.save"), error);
        return r ? *r : SaveData{};
    }
};

} // namespace

TEST(Upgrades, AHireAtOneHundredFiftyShowsTheNextPriceAndTurnsTheButtonOff) {
    ShopWorld w(150);
    w.shop().CheckAvalibailty();
    EXPECT_TRUE(w.buyable(Kind::crew));
    EXPECT_EQ(w.label(Kind::crew), "100");
    EXPECT_FALSE(w.maxShown(Kind::crew));

    // 150 - 100 leaves 50, which is less than the 200 of the next row, so the same call must also
    // turn the button off. No refresh is called in between: the label and button below show the
    // purchase's own refresh.
    w.shop().UpgradeCrew();
    EXPECT_FLOAT_EQ(w.money(), 50);
    EXPECT_EQ(w.progress().CurrentCrewNumber, 2);
    EXPECT_EQ(CrewManager::instance->playerGang->groupMemebers.size(), 2u) << "one at the start and the new one";
    EXPECT_EQ(w.label(Kind::crew), "200");
    EXPECT_FALSE(w.buyable(Kind::crew));
    EXPECT_EQ(w.saved().playerSaveData.CurrentCrewNumber, 2);
    EXPECT_FLOAT_EQ(w.saved().playerSaveData.currency, 50);
    // The purchase must be the newest entry. Its level is the one reached, 2, while its price is
    // the 100 just paid and not the 200 now on the label.
    const eng::TimelineEntry& e = w.world->service<eng::Timeline>().entries().back();
    EXPECT_EQ(e.event, "upgrade bought");
    EXPECT_EQ(e.fields["kind"], "crew");
    EXPECT_EQ(e.fields["level"], 2);
    EXPECT_EQ(e.fields["price"], 100);
}

// Each kind with no money, and with exactly the price of its first row.
TEST(Upgrades, EachKindSellsNothingWithoutMoneyAndSellsAtExactlyItsPrice) {
    struct Case { Kind kind; int price; };
    for (const Case c : {Case{Kind::crew, 100}, Case{Kind::weapon, 50}, Case{Kind::van, 80}}) {
        SCOPED_TRACE(UpgradesManager::kindName(c.kind));
        ShopWorld broke(0);
        broke.shop().CheckAvalibailty();
        EXPECT_FALSE(broke.buyable(c.kind));
        EXPECT_EQ(broke.label(c.kind), std::to_string(c.price));
        // The button is already off here, so this checks the second guard, inside the purchase.
        // Money, level and timeline must all stay as they were.
        broke.buy(c.kind);
        EXPECT_FLOAT_EQ(broke.money(), 0) << "the money never goes below zero";
        EXPECT_EQ(broke.level(c.kind), 1);
        EXPECT_EQ(broke.bought(), 0u);

        // This world is loaded while the first one still exists. The helpers read static instances
        // and not their own `world`, so `broke` must not be used from here on.
        ShopWorld exact(float(c.price));
        exact.shop().CheckAvalibailty();
        EXPECT_TRUE(exact.buyable(c.kind)) << "money equal to the price is enough";
        exact.buy(c.kind);
        EXPECT_FLOAT_EQ(exact.money(), 0);
        EXPECT_EQ(exact.level(c.kind), 2);
        EXPECT_EQ(exact.bought(), 1u);
    }
}

TEST(Upgrades, WeaponAndVanPurchasesSetTheirValuesFromTheirRows) {
    // 140 in all: the weapon takes 50 and leaves 90, then the van takes 80 and leaves 10. Both
    // purchases use row 0, so the damage becomes 8 and the health 150, and the labels move on to
    // row 1.
    ShopWorld w(60 + 80);
    w.buy(Kind::weapon);
    EXPECT_FLOAT_EQ(w.progress().PlayerWeaponDamage, 8);
    EXPECT_EQ(w.progress().CurrentWeaponDamageLevel, 2);
    EXPECT_FLOAT_EQ(w.money(), 90);
    w.buy(Kind::van);
    EXPECT_FLOAT_EQ(w.progress().VanHealth, 150);
    EXPECT_EQ(w.progress().CurrentVanHealthLevel, 2);
    EXPECT_FLOAT_EQ(w.money(), 10);
    const SaveData s = w.saved();
    EXPECT_FLOAT_EQ(s.playerSaveData.PlayerWeaponDamage, 8);
    EXPECT_FLOAT_EQ(s.playerSaveData.VanHealth, 150);
    EXPECT_EQ(w.label(Kind::weapon), "120");
    EXPECT_EQ(w.label(Kind::van), "160");
}

// At its maximum a station shows its maximum panel, keeps its last price and sells nothing, however
// much money there is.
TEST(Upgrades, AtItsMaximumEachStationShowsItsPanelAndSellsNothing) {
    // Each station starts one purchase below its maximum: crew 4 of 5, weapon and van at level 2
    // with two rows each. The last rows cost 400, 120 and 160, so the money falls from 100000 to
    // 99320 and can never be the reason for a refusal.
    ShopWorld w(100000, {{"CurrentCrewNumber", 4}, {"CurrentWeaponDamageLevel", 2}, {"CurrentVanHealthLevel", 2}}, 5);
    w.shop().CheckAvalibailty();
    EXPECT_EQ(w.label(Kind::crew), "400");
    EXPECT_EQ(w.label(Kind::weapon), "120");
    EXPECT_EQ(w.label(Kind::van), "160");
    for (Kind k : {Kind::crew, Kind::weapon, Kind::van}) w.buy(k);
    // An assertion that stops the test, because the checks below mean nothing unless all three
    // stations really reached their maximum.
    ASSERT_EQ(w.bought(), 3u);
    for (Kind k : {Kind::crew, Kind::weapon, Kind::van}) {
        SCOPED_TRACE(UpgradesManager::kindName(k));
        EXPECT_TRUE(w.maxShown(k));
        EXPECT_FALSE(w.buyable(k));
        EXPECT_TRUE(w.shop().offer(k).atMaximum);
    }
    EXPECT_EQ(w.label(Kind::crew), "400") << "the label keeps its last text";
    const float left = w.money();
    // A second round at the maximum. Money, levels and the count of three purchases must not move.
    for (Kind k : {Kind::crew, Kind::weapon, Kind::van}) w.buy(k);
    EXPECT_FLOAT_EQ(w.money(), left);
    EXPECT_EQ(w.progress().CurrentCrewNumber, 5);
    EXPECT_EQ(w.progress().CurrentWeaponDamageLevel, 3);
    EXPECT_EQ(w.progress().CurrentVanHealthLevel, 3);
    EXPECT_EQ(w.bought(), 3u);
}

// A maxCrew above the price list has no row to charge for the next hire: that is the maximum too.
TEST(Upgrades, ACrewLevelWithoutAPriceRowCountsAsTheMaximum) {
    Rows rows;
    // With two members the next hire would need row 1, but the list holds only row 0. The crew is
    // still below maxCrew 5 and 1000 would pay for it, so the missing row alone makes this the
    // maximum.
    rows.crew = {100};
    ShopWorld w(1000, {{"CurrentCrewNumber", 2}}, 5, rows);
    w.shop().CheckAvalibailty();
    EXPECT_TRUE(w.maxShown(Kind::crew));
    w.buy(Kind::crew);
    EXPECT_EQ(w.progress().CurrentCrewNumber, 2);
    EXPECT_FLOAT_EQ(w.money(), 1000);
}

// A weapon purchase that completes the current objective refreshes the stations first: the reward
// paid afterwards shows in the buttons only at the next refresh.
TEST(Upgrades, AWeaponPurchaseCompletesItsObjectiveAfterTheStationsAreRefreshed) {
    Rows rows;
    // The second row costs 40, less than the reward of 50. The purchase takes the money from 50 to
    // 0 and the reward brings it back to 50, enough for the next level. At the default 120 the
    // button would stay off either way and the order would not show.
    rows.weapon = {{50, 8}, {40, 12}};
    ShopWorld w(50, {}, 5, rows, "UpgradeWeapon");
    ASSERT_NE(ObjectivesPanelManager::instance->currentObjective(), nullptr);
    w.buy(Kind::weapon);
    EXPECT_FLOAT_EQ(w.money(), 50) << "the reward of 50";
    EXPECT_FALSE(w.buyable(Kind::weapon)) << "refreshed at 0 money, before the reward";
    EXPECT_EQ(w.world->service<eng::Timeline>().count("objective completed"), 1u);
    w.shop().CheckAvalibailty();
    EXPECT_TRUE(w.buyable(Kind::weapon));
}
