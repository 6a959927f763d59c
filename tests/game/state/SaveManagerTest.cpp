/*
 * Runs a small scene over prepared save files and checks what the game holds in memory and what is
 * on disk afterwards. The start hook reads the file in the first frame and hands settings,
 * counters and money to GameManager; with no file, the scene's values are written first. A later
 * save takes GameManager's values back into the record and writes that out. StateWorld covers the
 * usual start, while tests that need several runs or specially prepared files build the eng::World
 * themselves, setting the data directory before the scene loads.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>

#include "engine/services/Haptics.hpp"
#include "tests/game/state/CommaLocale.hpp"
#include "tests/game/state/StateWorld.hpp"

using state_test::stateScene;
using state_test::StateWorld;

namespace {

std::string fileOf(const SaveData& d) { return d.toXml(); }

// Starts from a fresh record, so fields the change leaves alone hold a new save's values. The
// change is a plain function pointer whose lambda can capture nothing, which is why the name comes
// as an argument of its own.
SaveData recordWith(void (*change)(PlayerSaveData&), const std::string& name = "test") {
    SaveData d;
    d.saveName = name;
    change(d.playerSaveData);
    return d;
}

} // namespace

TEST(SaveManager, FirstRunWritesTheScenesValuesAndReadsThemBack) {
    // The false keeps StateWorld from running its first frame, so the test can see the state
    // before the load.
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
    // Save() has to load first when nothing has been read yet; writing at once would put the
    // scene's values over level 3 and its 1234.5 in money. The frame below then runs the start
    // hook, which must not undo the result.
    s.sm().Save();   // as a start hook running before the save manager's would
    EXPECT_TRUE(s.sm().hasLoaded);
    EXPECT_EQ(s.gm().levelNo, 3);
    EXPECT_EQ(s.gm().currency, 1234.5f);
    EXPECT_EQ(s.saveFile(), file) << "the file is read, not replaced by the scene's values";
    s.frames(1);
    EXPECT_EQ(s.gm().currency, 1234.5f);
}

TEST(SaveManager, WhateverNameTheFileHoldsSavesStayInTheScenesFile) {
    // A start always reads the scene's file: saves sent anywhere else would be lost to the next run,
    // and a name that is no plain file name could reach outside the data directory.
    const std::string cases[] = {
        "slot2", std::string(300, 'n'), "../outside", "a/b", "..", "", "tab\tname", "c:\\x", "&amp;/x", "&custom;",
        "caf\xc3\xa9", "bad\xff\xfeutf8",
    };
    // A name other than the scene's is replaced and logged, not followed, even when it would make
    // a usable file name, as slot2 does.
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        StateWorld s(stateScene(), true, fileOf(recordWith([](PlayerSaveData& p) { p.levelNo = 3; }, name)));
        EXPECT_EQ(s.sm().activeSave.saveName, "test");
        EXPECT_EQ(s.gm().levelNo, 3);   // the rest of the file is taken
        EXPECT_TRUE(s.world->log().contains("saves stay in test.save"));
        // This call serves only to cause a save: HasLost writes the file for false as well.
        s.gm().HasLost(false);
        EXPECT_EQ(s.dir.names(), std::vector<std::string>{"test.save"});
        EXPECT_EQ(s.savedRecord().saveName, "test");
        // With the name ../outside the file would land one level above the data directory, where
        // the listing above does not look.
        EXPECT_FALSE(std::filesystem::exists(s.dir.path().parent_path() / "outside.save"));
    }
}

TEST(SaveManager, ProgressCarriesOverBetweenRunsWhenTheFileNamesAnotherSave) {
    state_test::TempDir dir;
    const auto file = dir.path() / "test.save";
    state_test::writeBytes(file, fileOf(recordWith([](PlayerSaveData&) {}, "slot2")));
    // Each run starts a new world from the file alone and earns 10, so the money goes 0, 10, 20.
    // Had the first run saved to slot2.save, the second would start from 0 again and test.save
    // would still hold 0.
    for (int run = 1; run <= 2; ++run) {
        auto content = eng::Content::fromFiles({{"scenes/TestState.json", stateScene()}});
        eng::World w(eng::WorldConfig{1, content});
        w.service<eng::Storage>().setDataDir(dir.path());
        w.loadSceneNow("TestState");
        w.frame(1.0f / 60);
        GameManager::instance->currency += 10;   // one reward a run
        SaveManager::instance->Save();
    }
    std::string error;
    EXPECT_EQ(SaveData::fromXml(state_test::readBytes(file), error)->playerSaveData.currency, 20);
}

// A bad name in the scene is refused when the content is built, before a world exists, unlike one
// in a save file, which is replaced while the rest of the file is taken.
TEST(SaveManager, TheScenesSaveNameMustBePlainToo) {
    const std::string cases[] = {"../outside", "", std::string(65, 'n'), "a b", ".hidden"};
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        try {
            eng::Content::fromFiles({{"scenes/TestState.json", stateScene("{}", nlohmann::json{{"activeSave", {{"saveName", name}}}}.dump())}});
            ADD_FAILURE() << "loaded";
        } catch (const eng::ContentError& e) {
            ASSERT_FALSE(e.problems().empty());
            EXPECT_EQ(e.problems().front().path, "/objects/1/components/0/fields/activeSave/saveName");
            EXPECT_NE(e.problems().front().reason.find("the save's name"), std::string::npos) << e.what();
        }
    }
}

TEST(SaveManager, WithSavingDisabledTheFileIsReadButNeverWritten) {
    const auto file = fileOf(recordWith([](PlayerSaveData& p) { p.levelNo = 4; }));
    StateWorld s(stateScene(R"({"saveDisabled": true})"), true, file);
    EXPECT_EQ(s.gm().levelNo, 4);
    // Both calls save when saving is enabled, so an unchanged file shows that the setting holds
    // back each of them.
    s.gm().HasLost(true);
    s.gm().SoundButton();
    EXPECT_EQ(s.saveFile(), file);
}

// A first run normally writes the file and reads it back. With writing off there is nothing to
// read, and loading must still finish: hasLoaded is set, the record is the scene's with
// GameManager's settings filled in, and the directory stays empty.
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
    // The text searched for is ten characters long, so exactly the tag and its digit are swapped
    // and the XML stays well-formed: only the number is bad.
    badNumber.replace(badNumber.find("<levelNo>1"), 10, "<levelNo>x");
    // The last case passes its length because a string made from the plain literal would end at
    // the leading zero byte.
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
        // The order of the listing is not relied on: whichever entry is not test.save is the one
        // moved aside.
        const std::string aside = names[0] == "test.save" ? names[1] : names[0];
        EXPECT_EQ(aside.rfind("test.save.unreadable-", 0), 0u) << aside;
        EXPECT_EQ(state_test::readBytes(s.dir.path() / aside), bytes);
        EXPECT_EQ(s.sm().movedAside(), aside);
        EXPECT_EQ(s.savedRecord().playerSaveData.levelNo, 2);
    }
}

TEST(SaveManager, WhatIsNoRegularFileIsKeptAsideUnreadAndNeverWaitedOn) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> plant;
    };
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and /dev/zero
    // never comes to an end, so a loader that simply read them would hang the test. The third is
    // an ordinary file, but at 2 << 20 = 2097152 bytes far larger than a save.
    const Case cases[] = {
        {"a FIFO", [](const std::filesystem::path& p) { ::mkfifo(p.c_str(), 0600); }},
        {"a link to /dev/zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"a file of 2 MiB", [](const std::filesystem::path& p) { state_test::writeBytes(p, std::string(2 << 20, ' ')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The world is built by hand because the entry has to be planted once the directory exists
        // and before the scene loads.
        state_test::TempDir dir;
        auto content = eng::Content::fromFiles({{"scenes/TestState.json", stateScene(R"({"levelNo": 2})")}});
        eng::World w(eng::WorldConfig{1, content});
        w.service<eng::Storage>().setDataDir(dir.path());
        c.plant(dir.path() / "test.save");
        w.loadSceneNow("TestState");
        w.frame(1.0f / 60);
        EXPECT_TRUE(SaveManager::instance->hasLoaded);
        EXPECT_EQ(GameManager::instance->levelNo, 2);
        EXPECT_TRUE(w.log().contains("is unreadable"));
        EXPECT_EQ(SaveManager::instance->movedAside().rfind("test.save.unreadable-", 0), 0u);
        // symlink_status looks at the entry itself and does not follow it, so a link left in place
        // would fail here. What stands there now is the fresh save.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir.path() / "test.save")));
    }
}

// A kill between writing a save's temporary file and renaming it leaves the file behind: the next
// start clears those of its own save, and nothing else (a temporary file too young to be stale may be
// another run's save in progress).
TEST(SaveManager, AStartClearsTheTemporaryFilesOfInterruptedSavesOnly) {
    state_test::TempDir dir;
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    const SaveData saved = recordWith([](PlayerSaveData& p) { p.levelNo = 3; });
    // To be cleared, a file needs the save's own name, .tmp- and six letters or digits, and enough
    // age. a1B2c3 and Q9w8e7 fit; a1B2c3d has seven and a1.2c3 a dot, so both stay, as does
    // z0z0z0, written just now.
    const std::vector<std::pair<std::string, bool>> files = {   // name, old
        {"test.save", true},
        {"test.save.tmp-a1B2c3", true},
        {"test.save.tmp-Q9w8e7", true},
        {"test.save.tmp-z0z0z0", false},          // being written
        {"test.save.tmp-a1B2c3d", true},          // not a name a write makes
        {"test.save.tmp-a1.2c3", true},
        {"other.save.tmp-a1B2c3", true},          // another save's
        {"test.save.unreadable-20261223T101500Z", true},
    };
    for (const auto& [name, isOld] : files) {
        state_test::writeBytes(dir.path() / name, name == "test.save" ? saved.toXml() : "partial");
        // The time is set after the write, since writing would bring it back to now.
        if (isOld) std::filesystem::last_write_time(dir.path() / name, old);
    }
    auto content = eng::Content::fromFiles({{"scenes/TestState.json", stateScene()}});
    eng::World w(eng::WorldConfig{1, content});
    w.service<eng::Storage>().setDataDir(dir.path());
    w.loadSceneNow("TestState");
    w.frame(1.0f / 60);
    ASSERT_TRUE(SaveManager::instance->hasLoaded);
    EXPECT_EQ(GameManager::instance->levelNo, 3);
    std::vector<std::string> left = dir.names();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"other.save.tmp-a1B2c3", "test.save", "test.save.tmp-a1.2c3", "test.save.tmp-a1B2c3d",
                                              "test.save.tmp-z0z0z0", "test.save.unreadable-20261223T101500Z"}));
    EXPECT_TRUE(w.log().contains("removed 2 temporary file(s) of interrupted saves"));
}

TEST(SaveManager, UnusableValuesTakeTheNearestUsableOne) {
    // Integers out of range move to the nearest end: levelNo 0 to 1, specialLevel 9 to 5,
    // groupLevel 2147483644 to 1000000. The floats here, NaN, minus infinity and a damage of 0, go
    // back to a new save's value instead.
    StateWorld s(stateScene(), true, fileOf(recordWith([](PlayerSaveData& p) {
        p.levelNo = 0;
        p.CurrentCrewNumber = -2;
        p.CurrentWeaponDamageLevel = 0;
        p.CurrentVanHealthLevel = -7;
        p.objectiveNumber = -1;
        p.groupLevel = 2147483644;   // the HUD's level row adds to it
        p.levelNoText = 2147483647;
        p.specialLevel = 9;          // past 5, a win would never reach 6 and the group never advance
        p.objectiveMaxNumber = 2000000000;
        p.currency = std::numeric_limits<float>::quiet_NaN();   // would stay NaN through every reward
        p.VanHealth = -std::numeric_limits<float>::infinity();  // a van wrecked at the start
        p.PlayerWeaponDamage = 0;                              // fights that never end
    })));
    const auto& p = s.sm().activeSave.playerSaveData;
    EXPECT_EQ(s.gm().levelNo, 1);
    EXPECT_EQ(p.levelNo, 1);
    EXPECT_EQ(p.CurrentCrewNumber, 1);
    EXPECT_EQ(p.CurrentWeaponDamageLevel, 1);
    EXPECT_EQ(p.CurrentVanHealthLevel, 1);
    EXPECT_EQ(p.objectiveNumber, 0);
    EXPECT_EQ(s.gm().groupLevel, 1000000);
    EXPECT_EQ(s.gm().levelNoText, 1000000);
    EXPECT_EQ(s.gm().specialLevel, 5);
    EXPECT_EQ(p.objectiveMaxNumber, 1000000);
    const PlayerSaveData fresh;   // the scene sets none of these: a new save's values
    EXPECT_EQ(s.gm().currency, fresh.currency);
    EXPECT_EQ(p.VanHealth, fresh.VanHealth);
    EXPECT_EQ(p.PlayerWeaponDamage, fresh.PlayerWeaponDamage);
    EXPECT_TRUE(s.world->log().contains("currency NaN in the file is out of range; using 0"));
    EXPECT_TRUE(s.world->log().contains("CurrentCrewNumber -2 in the file is out of range"));
    EXPECT_TRUE(s.world->log().contains("specialLevel 9 in the file is out of range; using 5"));

    // From specialLevel 5 a win starts the next group: specialLevel returns to 1 and groupLevel
    // rises by five, 1000000 to 1000005. The limit applies to reading the file, not to the
    // counting after it.
    s.gm().HasWon(true);   // the level's group advances on the next win
    EXPECT_EQ(s.gm().specialLevel, 1);
    EXPECT_EQ(s.gm().groupLevel, 1000005);
}

// Money, van health and gun damage from the file: every amount the game can use is the player's and
// is kept; past the most it uses it is capped; only what is no number, or no health or damage at
// all, is replaced by the scene's value.
TEST(SaveManager, SavedAmountsAreKeptOrCappedAndOnlyDamagedOnesReplaced) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float PlayerSaveData::*field;
        float saved, loaded;
    };
    const PlayerSaveData fresh;
    const Case cases[] = {
        {"money the HUD shows as 3.0B", &PlayerSaveData::currency, 3e9f, 3e9f},
        {"money in the trillions", &PlayerSaveData::currency, 5e14f, 5e14f},
        {"money in debt", &PlayerSaveData::currency, -2.5e6f, -2.5e6f},
        {"money past 999.9T", &PlayerSaveData::currency, 1e20f, 999.9e12f},
        {"debt past -999.9T", &PlayerSaveData::currency, -3e38f, -999.9e12f},
        {"money that is no number", &PlayerSaveData::currency, nan, fresh.currency},
        {"endless money", &PlayerSaveData::currency, inf, fresh.currency},
        {"a van bought up far", &PlayerSaveData::VanHealth, 25000, 25000},
        {"a van past a billion", &PlayerSaveData::VanHealth, 2e12f, 1e9f},
        {"a van without health", &PlayerSaveData::VanHealth, 0, fresh.VanHealth},
        {"a van of endless health", &PlayerSaveData::VanHealth, inf, fresh.VanHealth},
        {"a strong gun", &PlayerSaveData::PlayerWeaponDamage, 1.5e6f, 1.5e6f},
        {"a gun past a billion", &PlayerSaveData::PlayerWeaponDamage, 3e38f, 1e9f},
        {"a gun of negative damage", &PlayerSaveData::PlayerWeaponDamage, -8, fresh.PlayerWeaponDamage},
        {"a gun whose damage is no number", &PlayerSaveData::PlayerWeaponDamage, nan, fresh.PlayerWeaponDamage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveData d;
        d.saveName = "test";
        d.playerSaveData.*c.field = c.saved;
        StateWorld s(stateScene(), true, fileOf(d));
        // Compared exactly, so a kept amount must come through the file's text unchanged. The
        // expected side is never NaN, which would not equal even itself.
        EXPECT_EQ(s.sm().activeSave.playerSaveData.*c.field, c.loaded);
        if (c.field == &PlayerSaveData::currency) {
            EXPECT_EQ(s.gm().currency, c.loaded);
        }
        // What is kept is also what the next save writes.
        s.sm().Save();
        // For money the save takes GameManager's value, so a cap applied only to the record would
        // be undone here.
        EXPECT_EQ(s.savedRecord().playerSaveData.*c.field, c.loaded);
    }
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

TEST(SaveManager, FailedSavesLeaveTheOldFileAndAreLoggedOnceUntilSavingWorksAgain) {
    StateWorld s;
    const std::string before = s.saveFile();
    EXPECT_TRUE(s.sm().writable());
    const auto linesBefore = s.world->log().lines().size();
    {
        // Writes fail for as long as this object lives, hence the block around the loop.
        state_test::FullDisk full;
        for (int i = 0; i < 10; ++i) {
            s.gm().currency = float(i);
            s.sm().Save();
        }
        EXPECT_EQ(s.saveFile(), before);
        EXPECT_FALSE(s.sm().writable());
        EXPECT_NE(s.sm().lastError().find("cannot write"), std::string::npos) << s.sm().lastError();
    }
    // Ten failures add one line, and the two good saves below add one more between them, so a disk
    // that stays full does not flood the log.
    EXPECT_EQ(s.world->log().lines().size(), linesBefore + 1);
    s.sm().Save();
    s.sm().Save();
    EXPECT_TRUE(s.sm().writable());
    EXPECT_EQ(s.world->log().lines().size(), linesBefore + 2);
    EXPECT_TRUE(s.world->log().contains("works again"));
    // The 9 is the last value set in the loop: it stayed in memory through the failures and went
    // out with the first save that worked.
    EXPECT_EQ(s.savedRecord().playerSaveData.currency, 9);
    EXPECT_EQ(s.dir.names(), std::vector<std::string>{"test.save"});
}

TEST(SaveManager, TheFileIgnoresTheLocalesDecimalComma) {
    // This stands before the StateWorld so that the first save is already written under the comma
    // locale, where number output that follows the locale would give 12,5.
    state_test::CommaLocale comma;
    if (!comma.ok()) GTEST_SKIP() << "no locale with a decimal comma";
    StateWorld s(stateScene(R"({"currency": 12.5})"));
    EXPECT_NE(s.saveFile().find("<currency>12.5</currency>"), std::string::npos);
    // With the money cleared, the 12.5 below can only come from the file; a reader that follows
    // the locale would stop at the dot and return 12.
    s.gm().currency = 0;
    s.sm().hasLoaded = false;   // read the file again, still under the comma locale
    s.sm().Load();
    EXPECT_EQ(s.gm().currency, 12.5f);
}
