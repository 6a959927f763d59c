// The objective chain: loading it, reports that match and that do not, rewards, the saved position
// and the end of the chain.
#include <gtest/gtest.h>

#include "game/combat/AI_Manager.hpp"
#include "tests/game/objectives/ObjectivesWorld.hpp"

using objectives_test::ObjectivesWorld;
using Type = ObjectivesData::ObjectiveType;

namespace {

// Reports objectives as done through CheckObjectve and checks the pay, the saved position and the
// panel text. Each row holds a text, a reward and a type, and the saved objectiveNumber is the
// zero-based index of the current row. A report counts only when its type matches the current
// objective; then the number rises at once and the next row shows after a wait. Tests that send
// reports call settle first, since nothing is current until the list is counted.
const nlohmann::json kChain = {{"Rob the shop", 100, "RobShop"},
                               {"Buy a gun", 50, "UpgradeWeapon"},
                               {"Escape the police", 75, "EscapePolice"},
                               {"Hire a man", 20, "UpgradeCrew"},
                               {"Beat the boss", 300, "FightTheBoss"}};

struct ChainWorld : ObjectivesWorld {
    explicit ChainWorld(const std::string& save = "{}") : ObjectivesWorld(1, kChain, save, true) {}
    // The number in memory; savedRecord is what the tests use to see the written save.
    int number() const { return sm().activeSave.playerSaveData.objectiveNumber; }
};

} // namespace

TEST(ObjectivesPanelManager, AFreshSaveShowsTheFirstObjectiveOnceTheListIsCounted) {
    ChainWorld w;
    EXPECT_EQ(w.panelText(), "scene text");
    EXPECT_EQ(w.chain().currentObjective(), nullptr);
    // After three frames the maximum is still short of 5, so the panel keeps the scene's text.
    w.frames(3);   // the maximum rises by one a frame: 0 to 5
    EXPECT_EQ(w.panelText(), "scene text");
    w.frames(4);
    EXPECT_EQ(w.sm().activeSave.playerSaveData.objectiveMaxNumber, 5);
    EXPECT_EQ(w.panelText(), "Rob the shop");
    EXPECT_TRUE(w.chain().isObjectiveAvailabe);
    EXPECT_EQ(w.count("objective shown"), 1u);
}

TEST(ObjectivesPanelManager, OnlyAMatchingReportCompletesAndPaysOnceThenTheNextShowsTwoSecondsLater) {
    ChainWorld w;
    w.settle();
    // 40 plus 100 gives 140, and the second objective's 50 makes 190; paying twice would show in
    // these sums.
    w.gm().currency = 40;
    w.chain().CheckObjectve(Type::UpgradeWeapon);   // another objective's report is lost
    EXPECT_EQ(w.number(), 0);
    EXPECT_FLOAT_EQ(w.gm().currency, 40);
    w.chain().CheckObjectve(Type::RobShop);
    w.chain().CheckObjectve(Type::RobShop);   // the same frame: already completed
    EXPECT_FLOAT_EQ(w.gm().currency, 140);
    EXPECT_EQ(w.number(), 1);
    EXPECT_EQ(w.savedRecord().playerSaveData.objectiveNumber, 1);
    EXPECT_FLOAT_EQ(w.savedRecord().playerSaveData.currency, 140);
    // 110 frames are about 1.8 s, short of the two seconds; the 15 further on make 125, about 2.1
    // s.
    w.frames(110);
    EXPECT_EQ(w.panelText(), "Rob the shop");
    w.chain().CheckObjectve(Type::UpgradeWeapon);   // nothing is current while completing
    w.frames(15);
    EXPECT_EQ(w.panelText(), "Buy a gun");
    EXPECT_FLOAT_EQ(w.gm().currency, 140);
    w.chain().CheckObjectve(Type::UpgradeWeapon);
    EXPECT_FLOAT_EQ(w.gm().currency, 190);
    EXPECT_EQ(w.count("objective completed"), 2u);
}

TEST(ObjectivesPanelManager, ARestartResumesWhereTheSaveStopped) {
    ChainWorld w(R"({"activeSave": {"playerSaveData": {"objectiveNumber": 2, "objectiveMaxNumber": 5}}})");
    w.settle();
    EXPECT_EQ(w.panelText(), "Escape the police");
    w.chain().CheckObjectve(Type::EscapePolice);
    EXPECT_EQ(w.number(), 3);
}

TEST(ObjectivesPanelManager, PastTheEndOfTheListNothingIsCurrent) {
    ChainWorld w(R"({"activeSave": {"playerSaveData": {"objectiveNumber": 7, "objectiveMaxNumber": 5}}})");
    w.settle();
    EXPECT_FALSE(w.chain().isObjectiveAvailabe);
    EXPECT_EQ(w.panelText(), "scene text");
    // With nothing current, a report of None must not pass as a match either.
    w.chain().CheckObjectve(Type::None);
    w.chain().CheckObjectve(Type::RobShop);
    EXPECT_EQ(w.number(), 7);
}

TEST(ObjectivesPanelManager, TheLastObjectivePaysAndNoneFollowsOnceNoSiteIsLeft) {
    // Index 4 is the last row and pays 300. The fresh save has four more rows after its first,
    // which pays 100, yet none follows because no site is left.
    for (const bool lastInList : {true, false}) {
        ChainWorld w(lastInList ? R"({"activeSave": {"playerSaveData": {"objectiveNumber": 4, "objectiveMaxNumber": 5}}})"
                                : "{}");
        w.settle();
        const Type current = lastInList ? Type::FightTheBoss : Type::RobShop;
        // The level's last site is cleared: its gang reports the site's objective.
        AI_Manager::instance->AllObjectives.clear();
        w.chain().CheckObjectve(current);
        EXPECT_FLOAT_EQ(w.gm().currency, lastInList ? 300 : 100);
        // 150 frames are 2.5 s, long enough for a next objective to have shown.
        w.frames(150);
        EXPECT_FALSE(w.chain().isObjectiveAvailabe);
        EXPECT_EQ(w.chain().currentObjective(), nullptr);
        EXPECT_EQ(w.count("objective shown"), 1u);
    }
}
