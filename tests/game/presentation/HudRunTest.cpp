#include <gtest/gtest.h>

#include "engine/input/Input.hpp"
#include "game/state/SaveData.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

// The game as shipped, with a save from an earlier run: the HUD shows its money, and the testing
// key M (900 more, with GameManager's testing switch on) refreshes the text and the save.
TEST(HudRun, TheSavedMoneyShowsAndAChangeRefreshesAndSaves) {
    ShippedGame game;
    SaveData saved;
    saved.saveName = "progress";
    saved.playerSaveData.currency = 1234.5f;
    state_test::writeBytes(game.dataDir() / "progress.save", saved.toXml());
    ASSERT_TRUE(game.start()) << game.error();
    const auto hud = game.runUntil(10.0 / 60)["hud"];
    EXPECT_EQ(hud["moneyText"], "$1.2K");
    EXPECT_EQ(hud["currencyType"], "Cash");
    EXPECT_EQ(hud["levelTexts"], nlohmann::json::array({"Lv 1"}));
    EXPECT_EQ(hud["panels"]["prestart"], true);
    EXPECT_EQ(hud["panels"]["playing"], false);

    GameManager::instance->isTesting = true;
    game.session().world().service<eng::Input>().keyDown("M");
    EXPECT_EQ(game.runUntil(11.0 / 60)["hud"]["moneyText"], "$2.1K");
    std::string readError;
    auto file = SaveData::fromXml(state_test::readBytes(game.dataDir() / "progress.save"), readError);
    ASSERT_TRUE(file) << readError;
    EXPECT_FLOAT_EQ(file->playerSaveData.currency, 2134.5f);
}

} // namespace
