#include <gtest/gtest.h>

#include "app/GameSession.hpp"
#include "app/report/ReportSection.hpp"
#include "engine/input/Input.hpp"
#include "game/state/SaveData.hpp"
#include "tests/game/state/StateWorld.hpp"

namespace {

// The game as shipped, with a save from an earlier run: the HUD shows its money, and the testing
// key M (900 more, with GameManager's testing switch on) refreshes the text and the save.
TEST(HudRun, TheSavedMoneyShowsAndAChangeRefreshesAndSaves) {
    state_test::TempDir dir;
    SaveData saved;
    saved.saveName = "progress";
    saved.playerSaveData.currency = 1234.5f;
    std::filesystem::create_directories(dir.path() / "data");
    state_test::writeBytes(dir.path() / "data" / "progress.save", saved.toXml());

    Options options;
    options.headless = true;
    options.dataDir = (dir.path() / "data").string();
    std::string error;
    auto session = GameSession::create(options, error);
    ASSERT_TRUE(session) << error;
    for (int i = 0; i < 10; ++i) session->frame(1.0f / 60);
    const auto hud = buildReport(*session)["hud"];
    EXPECT_EQ(hud["moneyText"], "$1.2K");
    EXPECT_EQ(hud["currencyType"], "Cash");
    EXPECT_EQ(hud["levelTexts"], nlohmann::json::array({"Lv 1"}));
    EXPECT_EQ(hud["panels"]["prestart"], true);
    EXPECT_EQ(hud["panels"]["playing"], false);

    GameManager::instance->isTesting = true;
    session->world().service<eng::Input>().keyDown("M");
    session->frame(1.0f / 60);
    EXPECT_EQ(buildReport(*session)["hud"]["moneyText"], "$2.1K");
    std::string readError;
    auto file = SaveData::fromXml(state_test::readBytes(dir.path() / "data" / "progress.save"), readError);
    ASSERT_TRUE(file) << readError;
    EXPECT_FLOAT_EQ(file->playerSaveData.currency, 2134.5f);
}

} // namespace
