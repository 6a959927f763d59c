#include <gtest/gtest.h>

#include "engine/services/Haptics.hpp"
#include "tests/game/state/CommaLocale.hpp"
#include "tests/game/state/StateWorld.hpp"

using state_test::stateScene;
using state_test::StateWorld;

namespace {

std::string fileOf(const SaveData& d) { return d.toXml(); }

SaveData recordWith(void (*change)(PlayerSaveData&), const std::string& name = "test") {
    SaveData d;
    d.saveName = name;
    change(d.playerSaveData);
    return d;
}

} // namespace

TEST(SaveManager, FirstRunWritesTheScenesValuesAndReadsThemBack) {
    StateWorld s(stateScene(R"({"levelNo": 2, "currency": 35.5})"), false);
    EXPECT_FALSE(s.sm().hasLoaded);
    s.frames(1);   // the start hook loads

    EXPECT_TRUE(s.sm().hasLoaded);
    SaveData want;
    want.saveName = "test";
    want.playerSaveData.CurrentCrewNumber = 2;   // the scene's record ...
    want.playerSaveData.isSoundOn = true;        // ... with GameManager's settings, counters and money
    want.playerSaveData.isHapticOn = true;
    want.playerSaveData.levelNo = 2;
    want.playerSaveData.currency = 35.5f;
    EXPECT_EQ(s.saveFile(), want.toXml());
    EXPECT_EQ(s.sm().activeSave, want);
    EXPECT_EQ(s.dir.names(), std::vector<std::string>{"test.save"});   // no temporary file left behind
}

TEST(SaveManager, ALaterRunTakesSettingsCountersAndMoneyFromTheFile) {
    const auto file = fileOf(recordWith([](PlayerSaveData& p) {
        p.isSoundOn = false;
        p.isHapticOn = false;
        p.levelNo = 3;
        p.levelNoText = 8;
        p.groupLevel = 6;
        p.specialLevel = 3;
        p.currency = 1234.5f;
        p.CurrentCrewNumber = 4;
    }));
    StateWorld s(stateScene(), true, file);
    auto& gm = s.gm();
    EXPECT_TRUE(s.sm().hasLoaded);
    EXPECT_EQ(gm.levelNo, 3);
    EXPECT_EQ(gm.levelNoText, 8);
    EXPECT_EQ(gm.groupLevel, 6);
    EXPECT_EQ(gm.specialLevel, 3);
    EXPECT_EQ(gm.currency, 1234.5f);
    EXPECT_FALSE(gm.isSoundOn);
    EXPECT_TRUE(gm.gameObject().find("SoundOff")->activeSelf());   // through the property
    EXPECT_FALSE(gm.gameObject().find("SoundOn")->activeSelf());
    EXPECT_FALSE(s.world->service<eng::Haptics>().enabled());
    EXPECT_EQ(s.sm().activeSave.playerSaveData.CurrentCrewNumber, 4);
    EXPECT_EQ(s.saveFile(), file);   // reading does not write
}

TEST(SaveManager, ASaveAskedForBeforeTheFileIsReadKeepsTheProgress) {
    const auto file = fileOf(recordWith([](PlayerSaveData& p) {
        p.levelNo = 3;
        p.currency = 1234.5f;
    }));
    StateWorld s(stateScene(), false, file);
    s.sm().Save();   // as a start hook running before the save manager's would
    EXPECT_TRUE(s.sm().hasLoaded);
    EXPECT_EQ(s.gm().levelNo, 3);
    EXPECT_EQ(s.gm().currency, 1234.5f);
    EXPECT_EQ(s.saveFile(), file) << "the file is read, not replaced by the scene's values";
    s.frames(1);
    EXPECT_EQ(s.gm().currency, 1234.5f);
}

TEST(SaveManager, AFileNamingAnotherSaveSendsLaterSavesThere) {
    StateWorld s(stateScene(), true, fileOf(recordWith([](PlayerSaveData& p) { p.levelNo = 2; }, "slot2")));
    EXPECT_EQ(s.sm().activeSave.saveName, "slot2");
    s.gm().HasLost(false);
    EXPECT_EQ(s.savedRecord("slot2").playerSaveData.levelNo, 2);
    EXPECT_EQ(s.sm().filePath(), s.savePath("slot2"));
}

TEST(SaveManager, ANameThatWouldLeaveTheDataDirectoryIsRefused) {
    for (const std::string& name : std::vector<std::string>{"../outside", "a/b", "..", "", "tab\tname", "c:\\x"}) {
        SCOPED_TRACE(name);
        StateWorld s(stateScene(), true, fileOf(recordWith([](PlayerSaveData& p) { p.levelNo = 3; }, name)));
        EXPECT_EQ(s.sm().activeSave.saveName, "test");
        EXPECT_EQ(s.gm().levelNo, 3);   // the rest of the file is taken
        EXPECT_TRUE(s.world->log().contains("no plain file name"));
        s.gm().HasLost(false);
        EXPECT_EQ(s.dir.names(), std::vector<std::string>{"test.save"});
        EXPECT_FALSE(std::filesystem::exists(s.dir.path().parent_path() / "outside.save"));
    }
}

TEST(SaveManager, WithSavingDisabledTheFileIsReadButNeverWritten) {
    const auto file = fileOf(recordWith([](PlayerSaveData& p) { p.levelNo = 4; }));
    StateWorld s(stateScene(R"({"saveDisabled": true})"), true, file);
    EXPECT_EQ(s.gm().levelNo, 4);
    s.gm().HasLost(true);
    s.gm().SoundButton();
    EXPECT_EQ(s.saveFile(), file);
}

TEST(SaveManager, WithSavingDisabledAndNoFileLoadingStillEnds) {
    StateWorld s(stateScene(R"({"saveDisabled": true, "levelNo": 2})"));
    EXPECT_TRUE(s.sm().hasLoaded);
    EXPECT_TRUE(s.dir.names().empty());
    EXPECT_EQ(s.gm().levelNo, 2);
    EXPECT_TRUE(s.gm().isSoundOn);
    EXPECT_EQ(s.sm().activeSave.playerSaveData.CurrentCrewNumber, 2);   // the scene's record
    EXPECT_TRUE(s.sm().activeSave.playerSaveData.isSoundOn);
}

TEST(SaveManager, AnUnreadableFileIsKeptAsideAndPlayStartsFromTheScene) {
    std::string badNumber = fileOf(recordWith([](PlayerSaveData&) {}));
    badNumber.replace(badNumber.find("<levelNo>1"), 10, "<levelNo>x");
    const std::string cases[] = {
        "",   // what a write cut short by a crash used to leave
        "<SaveData><playerSaveData><levelNo>3</lev",
        "<Progress/>",
        badNumber,
        std::string("\0\x01\x02 not a save", 15),
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes);
        StateWorld s(stateScene(R"({"levelNo": 2})"), true, bytes);
        EXPECT_TRUE(s.sm().hasLoaded);
        EXPECT_EQ(s.gm().levelNo, 2);
        EXPECT_EQ(s.sm().activeSave.playerSaveData.CurrentCrewNumber, 2);
        EXPECT_TRUE(s.world->log().contains("is unreadable"));
        // The old bytes under a name that says so, and a fresh file beside them.
        const auto names = s.dir.names();
        ASSERT_EQ(names.size(), 2u);
        const std::string aside = names[0] == "test.save" ? names[1] : names[0];
        EXPECT_EQ(aside.rfind("test.save.unreadable-", 0), 0u) << aside;
        EXPECT_EQ(state_test::readBytes(s.dir.path() / aside), bytes);
        EXPECT_EQ(s.savedRecord().playerSaveData.levelNo, 2);
    }
}

TEST(SaveManager, UnusableValuesTakeTheNearestUsableOne) {
    StateWorld s(stateScene(), true, fileOf(recordWith([](PlayerSaveData& p) {
        p.levelNo = 0;
        p.CurrentCrewNumber = -2;
        p.CurrentWeaponDamageLevel = 0;
        p.CurrentVanHealthLevel = -7;
        p.objectiveNumber = -1;
    })));
    const auto& p = s.sm().activeSave.playerSaveData;
    EXPECT_EQ(s.gm().levelNo, 1);
    EXPECT_EQ(p.levelNo, 1);
    EXPECT_EQ(p.CurrentCrewNumber, 1);
    EXPECT_EQ(p.CurrentWeaponDamageLevel, 1);
    EXPECT_EQ(p.CurrentVanHealthLevel, 1);
    EXPECT_EQ(p.objectiveNumber, 0);
    EXPECT_TRUE(s.world->log().contains("CurrentCrewNumber -2 in the file is out of range"));
}

TEST(SaveManager, DeletingKeepsTheRecordSoTheNextSaveWritesItAgain) {
    StateWorld s;
    s.sm().activeSave.playerSaveData.VanHealth = 180;
    s.sm().DeleteSaveData();
    EXPECT_FALSE(std::filesystem::exists(s.savePath()));
    s.sm().DeleteSaveData();   // nothing to delete: nothing happens
    EXPECT_EQ(s.sm().activeSave.playerSaveData.VanHealth, 180);
    s.sm().Save();
    EXPECT_EQ(s.savedRecord().playerSaveData.VanHealth, 180);
}

TEST(SaveManager, AFailedWriteLeavesTheOldFileWhole) {
    StateWorld s;
    const std::string before = s.saveFile();
    // A directory where the temporary file would go makes the write fail before the rename.
    std::filesystem::create_directory(s.dir.path() / "test.save.tmp");
    s.gm().currency = 99;
    s.sm().Save();
    EXPECT_EQ(s.saveFile(), before);
    EXPECT_TRUE(s.world->log().contains("Save: cannot create"));
}

TEST(SaveManager, TheFileIgnoresTheLocalesDecimalComma) {
    state_test::CommaLocale comma;
    if (!comma.ok()) GTEST_SKIP() << "no locale with a decimal comma";
    StateWorld s(stateScene(R"({"currency": 12.5})"));
    EXPECT_NE(s.saveFile().find("<currency>12.5</currency>"), std::string::npos);
    s.gm().currency = 0;
    s.sm().hasLoaded = false;   // read the file again, still under the comma locale
    s.sm().Load();
    EXPECT_EQ(s.gm().currency, 12.5f);
}
