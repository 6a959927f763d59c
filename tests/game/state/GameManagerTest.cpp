/*
 * Drives the game's central object through a small test scene and checks what an action leaves
 * behind: counters, playing state, reported events, the save file, and the screen, sound, tween
 * and haptics services. A StateWorld has by default already run its start-up, which reports an
 * event and writes a save, so tests clear the events or delete the file before acting. Table tests
 * build a new StateWorld for each case, so nothing carries over. Some effects show only after a
 * further frame, hence the calls to frames() before certain checks.
 */
#include <gtest/gtest.h>

#include "engine/audio/Sound.hpp"
#include "engine/core/Gui.hpp"
#include "engine/input/Input.hpp"
#include "engine/services/Screen.hpp"
#include "engine/tween/Tweens.hpp"
#include "tests/game/state/StateWorld.hpp"

using state_test::stateScene;
using state_test::StateWorld;
using Mode = VariablesExtensions::GameCanvasType;
using Events = std::vector<std::string>;

// Each case sets the counters by hand, wins once and compares all four. In group mode specialLevel
// counts the place inside a group of five: from 2 it goes to 3 and groupLevel stays 1, while from
// 5 it returns to 1 and groupLevel moves on by five, 1 to 6.
TEST(GameManager, LevelCountersAdvanceOnAWinByCountingMode) {
    struct Case {
        const char* name;
        Mode mode;
        int levelNo, finalLevelNo, levelNoText, groupLevel, specialLevel;
        int wantLevelNo, wantLevelNoText, wantGroupLevel, wantSpecialLevel;
        Events events;
    };
    // The individual mode starts over at level 1 after the final one while levelNoText runs on, 6
    // to 7. Group mode keeps counting past the last town, and a finalLevelNo of 0 gives no
    // game_ended at level 5. Custom mode moves only levelNo.
    const Case cases[] = {
        // The game ends with the last town, finalLevelNo, whatever their number.
        {"individual, level 4 of 10", Mode::IndivisualLevel, 4, 10, 7, 1, 1, 5, 8, 1, 1, {"level_completed"}},
        {"individual, the final level", Mode::IndivisualLevel, 6, 6, 6, 1, 1, 1, 7, 1, 1, {"level_completed", "game_ended"}},
        {"group, fifth of its group", Mode::GroupLevel, 5, 0, 5, 1, 5, 6, 6, 6, 1, {"level_completed"}},
        {"group, inside its group", Mode::GroupLevel, 2, 0, 2, 1, 2, 3, 3, 1, 3, {"level_completed"}},
        {"group, the last of five towns", Mode::GroupLevel, 5, 5, 5, 1, 5, 6, 6, 6, 1, {"level_completed", "game_ended"}},
        {"group, the fourth of five towns", Mode::GroupLevel, 4, 5, 4, 1, 4, 5, 5, 1, 5, {"level_completed"}},
        {"custom, the last town", Mode::CustomLevel, 4, 4, 3, 1, 2, 5, 3, 1, 2, {"level_completed", "game_ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StateWorld s;
        auto& gm = s.gm();
        gm.gameCanvasType = c.mode;
        gm.levelNo = c.levelNo;
        gm.finalLevelNo = c.finalLevelNo;
        gm.levelNoText = c.levelNoText;
        gm.groupLevel = c.groupLevel;
        gm.specialLevel = c.specialLevel;
        // Start-up has already reported gameplay_started, which would otherwise stand in front of
        // the win's events.
        s.events.clear();

        gm.HasWon(true);

        EXPECT_EQ(s.eventNames(), c.events);
        EXPECT_EQ(gm.playingState, GameManager::PlayingState::Winning);
        EXPECT_EQ(gm.levelNo, c.wantLevelNo);
        EXPECT_EQ(gm.levelNoText, c.wantLevelNoText);
        EXPECT_EQ(gm.groupLevel, c.wantGroupLevel);
        EXPECT_EQ(gm.specialLevel, c.wantSpecialLevel);
        // The win is saved with the advanced counters.
        EXPECT_EQ(s.savedRecord().playerSaveData.levelNo, c.wantLevelNo);
        EXPECT_EQ(s.savedRecord().playerSaveData.specialLevel, c.wantSpecialLevel);
    }
}

// Each act starts in Idle with no save file on disk, so the file's existence afterwards tells
// whether the setter saved. HasLost saves for false as well as true; setting IsSoundOn does not
// save, but pressing SoundButton does.
TEST(GameManager, PropertySettersActAndSaveAsEachShould) {
    using State = GameManager::PlayingState;
    struct Case {
        const char* name;
        void (*act)(GameManager&);
        bool saves;
        State state;   // the playing state afterwards (from Idle)
        Events events;
    };
    const Case cases[] = {
        {"HasStarted true", [](GameManager& g) { g.HasStarted(true); }, false, State::Playing, {"level_started"}},
        {"HasStarted false", [](GameManager& g) { g.HasStarted(false); }, false, State::Idle, {}},
        {"HasWon false", [](GameManager& g) { g.HasWon(false); }, false, State::Idle, {}},
        {"HasLost true", [](GameManager& g) { g.HasLost(true); }, true, State::Losing, {"level_failed"}},
        {"HasLost false", [](GameManager& g) { g.HasLost(false); }, true, State::Idle, {}},
        {"IsEoL false", [](GameManager& g) { g.IsEoL(false); }, false, State::Eol, {}},
        {"IsSoundOn", [](GameManager& g) { g.IsSoundOn(false); }, false, State::Idle, {}},
        {"SoundButton", [](GameManager& g) { g.SoundButton(); }, true, State::Idle, {}},
        {"HapticButton", [](GameManager& g) { g.HapticButton(); }, true, State::Idle, {}},
        {"Currency", [](GameManager& g) { g.Currency(70); }, false, State::Idle, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StateWorld s;
        s.gm().levelNo = 3;
        s.events.clear();
        // Start-up wrote this file; left in place it would make each case look as if it had saved.
        std::filesystem::remove(s.savePath());

        c.act(s.gm());

        EXPECT_EQ(std::filesystem::exists(s.savePath()), c.saves);
        EXPECT_EQ(s.gm().playingState, c.state);
        EXPECT_EQ(s.eventNames(), c.events);
        for (const auto& e : s.events) EXPECT_EQ(e.level, e.name == "level_started" ? std::optional<int>(3) : std::nullopt);
    }
}

// The on and off toggles are separate objects that swap, so both are checked after a press. Save()
// is not called here: the records read back show that the presses themselves saved.
TEST(GameManager, SettingsSwitchTheirTogglesTheHapticsServiceAndTheSave) {
    StateWorld s;
    auto& gm = s.gm();
    eng::GameObject& root = gm.gameObject();
    gm.HapticButton();
    EXPECT_FALSE(root.find("HapticsOn")->activeSelf());
    EXPECT_TRUE(root.find("HapticsOff")->activeSelf());
    EXPECT_FALSE(s.world->service<eng::Haptics>().enabled());
    EXPECT_FALSE(s.savedRecord().playerSaveData.isHapticOn);
    gm.SoundButton();
    EXPECT_FALSE(root.find("SoundOn")->activeSelf());
    EXPECT_TRUE(root.find("SoundOff")->activeSelf());
    EXPECT_FALSE(s.savedRecord().playerSaveData.isSoundOn);
}

// The target is a width, and the height follows in proportion: 2400 * 720 / 1080 = 1600. A screen
// at or below the target is left alone, not enlarged. Ties need two cases: rounding half up would
// give 1561 for the first, and cutting off would give 1561 for the second.
TEST(GameManager, ScreenResolutionKeepsTheAspectAndTheFrameRateIsAlwaysSet) {
    struct Case {
        int width, height, target;
        glm::ivec2 want;   // the resolution afterwards
        bool changed;
    };
    const Case cases[] = {
        {1080, 2400, 720, {720, 1600}, true},
        {2048, 3121, 1024, {1024, 1560}, true},   // 1560.5: ties go to even
        {2048, 3123, 1024, {1024, 1562}, true},   // 1561.5
        {720, 1280, 720, {720, 1280}, false},
        {600, 1000, 720, {600, 1000}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.target);
        StateWorld s;
        auto& screen = s.world->service<eng::Screen>();
        screen.setSize(c.width, c.height);
        s.gm().targetFps = 30;
        s.gm().SetScreenResolution(c.target);
        EXPECT_EQ(screen.resolution(), c.want);
        EXPECT_EQ(screen.fullScreen(), c.changed);
        EXPECT_EQ(screen.targetFrameRate(), 30);
    }
}

// The managers outlive their scene, so a reload brings a second copy of each, which has to go
// without touching the first. The values set here would change if a copy took over or the save
// were read again.
TEST(GameManager, TheCopyInAReloadedSceneRemovesItselfAndTheFirstCarriesOn) {
    StateWorld s;
    GameManager* first = GameManager::instance;
    SaveManager* firstSave = SaveManager::instance;
    first->levelNo = 3;
    first->currency = 450;
    firstSave->activeSave.playerSaveData.VanHealth = 140;   // in memory only: a second load would lose it
    // The reference turns false once its object is destroyed, which proves below that a reload
    // really took place.
    eng::Ref<eng::GameObject> street = s.world->findObject("Street");

    s.world->reloadActiveScene();
    s.frames(3);

    EXPECT_FALSE(street);   // the scene itself was built again
    EXPECT_EQ(GameManager::instance, first);
    EXPECT_EQ(SaveManager::instance, firstSave);
    EXPECT_EQ(s.world->findObjectsOfType<GameManager>(true).size(), 1u);
    EXPECT_EQ(s.world->findObjectsOfType<SaveManager>(true).size(), 1u);
    EXPECT_EQ(first->levelNo, 3);
    EXPECT_EQ(first->currency, 450);
    EXPECT_EQ(firstSave->activeSave.playerSaveData.VanHealth, 140);
    EXPECT_EQ(s.eventNames(), Events{"gameplay_started"});   // once per run, not per load
}

TEST(GameManager, SettingsButtonsStillSwitchLiveTogglesAfterARestart) {
    // The toggles either live under the persistent object or in the scene, bound again on each load.
    const std::string inScene = stateScene(
        R"({"soundToggles": [{"ref": "Hud/SoundOn"}, {"ref": "Hud/SoundOff"}]})", "{}",
        R"([{"name": "Hud", "children": [{"name": "SoundOn"}, {"name": "SoundOff"}]}])");
    // Toggles in the scene are destroyed by the restart, so the surviving manager has to be bound
    // to the new ones; toggles under the manager live on with it. The frames let the reload finish
    // before the press.
    for (const std::string& scene : {stateScene(), inScene}) {
        StateWorld s(scene);
        s.gm().RestartFunction();
        s.frames(2);
        s.gm().SoundButton();
        ASSERT_EQ(s.gm().soundToggles.size(), 2u);
        ASSERT_TRUE(s.gm().soundToggles[0] && s.gm().soundToggles[1]);
        EXPECT_FALSE(s.gm().soundToggles[0]->activeSelf());
        EXPECT_TRUE(s.gm().soundToggles[1]->activeSelf());
        EXPECT_FALSE(s.gm().soundToggles[0]->isDestroyed());
    }
}

// Pausing stops time and takes the input away, and a restart from there must not carry the stop
// into the new level. The level is lost first so that the restart has flags to clear.
TEST(GameManager, RestartFromThePauseMenuPlaysAtFullSpeed) {
    StateWorld s;
    auto& gm = s.gm();
    gm.HasStarted(true);
    gm.HasLost(true);
    float faded = 0;
    // This tween is still under way when the restart comes, so a count of 0 afterwards shows it
    // was cancelled, not finished.
    s.world->service<eng::Tweens>().value(0, 1, 5, [&](float v) { faded = v; });
    gm.PauseFunction();
    EXPECT_EQ(s.world->time().timeScale, 0);
    EXPECT_FALSE(gm.gameInputEnabled);
    // HasLost(true) has already saved, so the file must go for its return to prove a save by the
    // restart.
    std::filesystem::remove(s.savePath());

    gm.RestartFunction();
    s.frames(1);

    EXPECT_EQ(s.world->time().timeScale, 1);
    EXPECT_EQ(s.world->service<eng::Tweens>().activeCount(), 0u);   // every tween is gone
    EXPECT_EQ(gm.playingState, GameManager::PlayingState::Idle);
    EXPECT_FALSE(gm.hasStarted || gm.hasWon || gm.hasLost);
    EXPECT_TRUE(std::filesystem::exists(s.savePath()));   // clearing HasLost saves
    gm.ResumeFunction();
    EXPECT_TRUE(gm.gameInputEnabled);
}

// Resume gives the stick back only where play wants it: never behind the winning or losing panel,
// and not while a scripted move (the boss walking into the van) still holds it off.
TEST(GameManager, ResumeLeavesInputAsPlayWantsIt) {
    struct Case {
        const char* name;
        void (*before)(GameManager&);
        void (*whilePaused)(GameManager&);
        bool want;
    };
    auto nothing = [](GameManager&) {};
    // The last two rows separate what play wants from the hold of the pause. When the move ends
    // during the pause, the value written then wins over the earlier false. A second pause finds
    // the input already off and must not take that for play's wish, or resume would leave the
    // stick dead.
    const Case cases[] = {
        {"playing", [](GameManager& g) { g.HasStarted(true); g.gameInputEnabled = true; }, nothing, true},
        {"before the first move", [](GameManager& g) { g.gameInputEnabled = true; }, nothing, true},
        {"winning panel", [](GameManager& g) { g.gameInputEnabled = true; g.HasWon(true); }, nothing, false},
        {"losing panel", [](GameManager& g) { g.gameInputEnabled = false; g.HasLost(true); }, nothing, false},
        {"a scripted move holds it", [](GameManager& g) { g.HasStarted(true); g.gameInputEnabled = false; }, nothing, false},
        {"the move ends while paused", [](GameManager& g) { g.HasStarted(true); g.gameInputEnabled = false; },
         [](GameManager& g) { g.gameInputEnabled = true; }, true},
        {"paused twice", [](GameManager& g) { g.HasStarted(true); g.gameInputEnabled = true; },
         [](GameManager& g) { g.PauseFunction(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateWorld s;
        GameManager& gm = s.gm();
        c.before(gm);
        gm.PauseFunction();
        EXPECT_FALSE(gm.gameInputEnabled);
        c.whilePaused(gm);
        gm.ResumeFunction();
        EXPECT_EQ(s.world->time().timeScale, 1);
        EXPECT_EQ(gm.gameInputEnabled, c.want);
    }
}

// The same presses run with and without isTesting, so the second table of expected values shows
// the keys leaving time, money and the file alone. The presses build on each other: M still acts
// with time at 0, and R then has to bring the scale back to 1.
TEST(GameManager, TestingKeysActOnlyWhileTesting) {
    for (bool testing : {false, true}) {
        SCOPED_TRACE(testing ? "testing" : "playing");
        StateWorld s(stateScene(testing ? R"({"isTesting": true})" : "{}"));
        auto& input = s.world->service<eng::Input>();
        auto& time = s.world->time();
        // Keys are held for one frame and released for the next, so that each call counts as a
        // fresh press.
        auto press = [&](std::initializer_list<const char*> keys) {
            for (const char* k : keys) input.keyDown(k);
            s.frames(1);
            for (const char* k : keys) input.keyUp(k);
            s.frames(1);
        };
        press({"2"});
        EXPECT_EQ(time.timeScale, testing ? 0.5f : 1.0f);
        press({"3", "4"});   // several keys in one frame act in order
        EXPECT_EQ(time.timeScale, testing ? 2.0f : 1.0f);
        press({"1"});
        EXPECT_EQ(time.timeScale, testing ? 0.0f : 1.0f);
        press({"M"});
        EXPECT_EQ(s.gm().currency, testing ? 900 : 0);

        // Backspace deletes the file; R restarts, and the restart's save writes it again at once.
        press({"Backspace"});
        EXPECT_EQ(std::filesystem::exists(s.savePath()), !testing);
        press({"R"});
        EXPECT_TRUE(std::filesystem::exists(s.savePath()));
        // The 900 outlives the deleted file because money is held in memory, and the restart's
        // save takes it from there.
        EXPECT_EQ(s.savedRecord().playerSaveData.currency, testing ? 900 : 0);
        EXPECT_EQ(time.timeScale, 1.0f);
    }
}

TEST(GameManager, FrameTimeOverlayShowsTheSmoothedFrameTime) {
    struct Case {
        const char* fields;
        const char* text;
    };
    // At 60 frames a second the smoothed time settles on 1/60 s, or 16.7 ms, which the 300 frames
    // below leave it time to reach. Without smoothing it stays 0, and one divided by it prints as
    // Infinity.
    const Case cases[] = {
        {R"({"isShowingFPS": true, "isTesting": true})", "16.7 ms (60 fps )"},
        {R"({"isShowingFPS": true})", "0.0 ms (Infinity fps )"},   // without testing it never smooths
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        StateWorld s(stateScene(c.fields));
        s.frames(300);
        const auto& labels = s.world->service<eng::Gui>().labels();
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, c.text);
        EXPECT_EQ(labels[0].fontSize, 25);   // 2 % of 1280
        EXPECT_EQ(labels[0].color, (eng::Color{0, 0, 0, 1}));
        EXPECT_EQ(labels[0].position, glm::vec2(0, 1280 - 25));
    }
    StateWorld hidden;
    hidden.frames(2);
    EXPECT_TRUE(hidden.world->service<eng::Gui>().labels().empty());
}

// The sound setting mutes every sound from the next frame, and stays as it was set across a restart
// of the level and a new run of the program (through the save file).
TEST(GameManager, TheSoundSettingMutesEverythingFromTheNextFrameAndSurvivesRestarts) {
    StateWorld s;
    auto* sound = &s.world->service<eng::Sound>();
    EXPECT_TRUE(sound->defines("shot")) << "the game's sounds are defined";
    sound->startLoop("engine", {0, 0, 0});
    s.gm().SoundButton();
    EXPECT_FALSE(sound->muted()) << "not before the next frame";
    // A shot asked for in the very frame of the press already counts as silenced, although muted()
    // changes only with the next frame.
    sound->play("shot", {0, 0, 0});
    EXPECT_EQ(sound->count("shot").silenced, 1);
    s.frames(1);
    EXPECT_TRUE(sound->muted());
    EXPECT_EQ(sound->playingNow(), 1u) << "the loop runs on, unheard";

    s.gm().RestartFunction();
    s.frames(3);
    EXPECT_TRUE(sound->muted()) << "after a level restart";

    // A new run over the same save file.
    auto content = eng::Content::fromFiles({{"scenes/TestState.json", stateScene()}});
    // The first world goes before the second is made: the managers are found through static
    // instances, and a second copy would remove itself. The data directory belongs to s, not to
    // the world, so the save stays for the new run.
    s.world.reset();
    auto world = std::make_unique<eng::World>(eng::WorldConfig{1, content});
    world->service<eng::Storage>().setDataDir(s.dir.path());
    world->loadSceneNow("TestState");
    world->frame(1.0f / 60);
    sound = &world->service<eng::Sound>();
    sound->play("tap");
    EXPECT_EQ(sound->count("tap").silenced, 1) << "muted once the save is read";
    world->frame(1.0f / 60);
    EXPECT_TRUE(sound->muted());

    GameManager::instance->SoundButton();
    world->frame(1.0f / 60);
    EXPECT_FALSE(sound->muted());
    sound->play("tap");
    EXPECT_EQ(sound->count("tap").played, 1);
}

// Only setting a flag to true plays its sting; if the resets to false played it too, the counts
// would be 2.
TEST(GameManager, WinningAndLosingPlayTheirStings) {
    StateWorld s;
    const auto& sound = s.world->service<eng::Sound>();
    s.gm().HasWon(true);
    s.gm().HasWon(false);
    s.gm().HasLost(true);
    s.gm().HasLost(false);
    EXPECT_EQ(sound.count("win").played, 1);
    EXPECT_EQ(sound.count("lose").played, 1);
}
