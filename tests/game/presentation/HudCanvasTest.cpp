/*
 * Builds small worlds holding a made-up HUD and checks what the player would see and hear in them.
 * hud() writes the scene as JSON, savedWith() writes the save as XML, and Hud starts a world from
 * both and runs its first frames. The tests then act through the MainCanvas and GameManager
 * singletons or the input service, and read the outcome back by object path, or from the save and
 * the sound counts. The paths in the tests must match the names written in hud(), so the two
 * change together.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/audio/Sound.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/ClipPlayer.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "tests/game/state/StateWorld.hpp"

using state_test::stateScene;
using state_test::StateWorld;
using PlayingState = GameManager::PlayingState;

namespace {

// Three layouts (group, individual, custom), three money panels (coins, gems, cash), the end panels,
// and a boss at z = 40 for the group layout's progress slider.
// `level`: objects of a level placed with the HUD (a level controller, say).
std::string hud(const std::string& level = "") {
    // One circle of the level row: the image that changes its look sits on the circle itself, the
    // text with its number on the child N. The row test reads them as "Group/Row/L2" and
    // "Group/Row/L2/N".
    auto indicator = [](int i) {
        return R"({"name": "L)" + std::to_string(i) + R"(", "components": [{"type": "RectTransform"}, {"type": "Image"}],
                   "children": [{"name": "N", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]})";
    };
    // A money panel carries its clip on itself and its text on the child Amount. The clip swells
    // the panel to 1.2 times its size and back over 0.4 s, long enough to be still playing one
    // frame after a change.
    auto money = [](const char* name) {
        return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "RectTransform"}, {"type": "ClipPlayer", "fields": {"clips": [
                  {"name": "Pop", "scale": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.2, "value": [1.2, 1.2, 1]}, {"time": 0.4, "value": [1, 1, 1]}]}]}}],
                "children": [{"name": "Amount", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]})";
    };
    // Paths are given relative to the HUD object, the same way Hud::at() takes them.
    auto ref = [](const std::string& path) { return R"({"ref": "HUD/)" + path + R"("})"; };
    // `level` goes in ahead of the boss, so unless it is empty it must end with a comma. The
    // custom layout has neither a prestart nor a playing panel, so the canvas also has to work
    // with those references unset. One Health object stands in for four panel fields that no test
    // here looks at.
    return R"([)" + level + R"(
      {"name": "Boss", "transform": {"position": [0, 0, 40]}, "components": [{"type": "PlayerController"}]},
      {"name": "HUD", "components": [{"type": "RectTransform"}, {"type": "Canvas"},
        {"type": "MainCanvas", "fields": {
          "canvasTypeVariables": [
            {"canvasTypeName": "group", "mainPanel": )" + ref("Group") + R"(, "prestartPanel": )" + ref("Group/Prestart") +
           R"(, "playingPanel": )" + ref("Group/Playing") + R"(},
            {"canvasTypeName": "individual", "mainPanel": )" + ref("Individual") + R"(, "prestartPanel": )" +
           ref("Individual/Prestart") + R"(, "playingPanel": )" + ref("Individual/Playing") + R"(},
            {"canvasTypeName": "custom", "mainPanel": )" + ref("Custom") + R"(}],
          "currencyPanels": [)" + ref("Coins") + ", " + ref("Gems") + ", " + ref("Cash") + R"(],
          "healthPanel": )" + ref("Health") + R"(, "losingPanel": )" + ref("Losing") + R"(, "winningPanel": )" + ref("Winning") + R"(,
          "statsPanel": )" + ref("Health") + R"(, "objectivesPanel": )" + ref("Health") + R"(, "objectiveExploringPanel": )" + ref("Health") + R"(}}],
       "children": [
        {"name": "Group", "components": [{"type": "RectTransform"}, {"type": "MainCanvasGroupLevel", "fields": {
            "levelImages": ["passed", "current", "coming"],
            "levelIndicator": [)" + ref("Group/Row/L0") + ", " + ref("Group/Row/L1") + ", " + ref("Group/Row/L2") + ", " +
           ref("Group/Row/L3") + ", " + ref("Group/Row/L4") + R"(],
            "levelText": )" + ref("Group/Level") + R"(, "levelBar": )" + ref("Group/Bar") + R"(}}],
         "children": [
          {"name": "Prestart", "components": [{"type": "RectTransform"}]},
          {"name": "Playing", "active": false, "components": [{"type": "RectTransform"}]},
          {"name": "Level", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
          {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Slider", "fields": {"maxValue": 100}}]},
          {"name": "Row", "components": [{"type": "RectTransform"}], "children": [)" +
           indicator(0) + "," + indicator(1) + "," + indicator(2) + "," + indicator(3) + "," + indicator(4) + R"(]}]},
        {"name": "Individual", "components": [{"type": "RectTransform"}, {"type": "MainCanvasIndivisualLevel", "fields": {
            "levelText": )" + ref("Individual/Level") + R"(}}],
         "children": [
          {"name": "Prestart", "components": [{"type": "RectTransform"}]},
          {"name": "Playing", "active": false, "components": [{"type": "RectTransform"}]},
          {"name": "Level", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
        {"name": "Custom", "components": [{"type": "RectTransform"}]},
        )" + money("Coins") + "," + money("Gems") + "," + money("Cash") + R"(,
        {"name": "Health", "components": [{"type": "RectTransform"}]},
        {"name": "Winning", "active": false, "components": [{"type": "RectTransform"}]},
        {"name": "Losing", "active": false, "components": [{"type": "RectTransform"}]}]}])";
}

// The level counters of the save: the town played, the level reached and the first of its group of five.
struct Counters {
    // The defaults are a game just begun: town 1, level 1, in the group that starts at 1.
    int levelNo = 1, levelNoText = 1, groupLevel = 1;
};

// Fields not set here keep the defaults of SaveData, so a test states just the money and the
// counters it is about.
std::string savedWith(float money, Counters counters) {
    SaveData d;
    d.saveName = "test";
    d.playerSaveData.currency = money;
    d.playerSaveData.levelNo = counters.levelNo;
    d.playerSaveData.levelNoText = counters.levelNoText;
    d.playerSaveData.groupLevel = counters.groupLevel;
    return d.toXml();
}

// A running world with the HUD in it. The layout and the currency are picked by name through the
// JSON fields, and isTesting is on because the M key that adds money depends on it.
struct Hud {
    StateWorld s;
    Hud(const char* canvasType, const char* currencyType, float money = 0, Counters counters = {}, const std::string& level = "")
        : s(stateScene(std::string(R"({"isTesting": true, "gameCanvasType": ")") + canvasType + R"(", "currencyType": ")" +
                           currencyType + R"("})",
                       "{}", hud(level)),
            true, savedWith(money, counters)) {
        // The start hooks have run by the time a test gets the object, so its first checks see the
        // HUD already filled in from the save.
        s.frames(3);
    }
    // The helpers below use the result unchecked: a path must name an object that exists and has
    // the component asked for, or the test crashes instead of failing.
    eng::GameObject* at(const char* path) const { return s.world->findObject("HUD")->find(path); }
    bool shown(const char* path) const { return at(path)->activeSelf(); }
    const std::string& text(const char* path) const { return at(path)->getComponent<eng::Text>()->text; }
    eng::ClipPlayer& clip(const char* panel) const { return *at(panel)->getComponent<eng::ClipPlayer>(); }
};

// The amounts cover the short form of money: 1234.5 becomes 1.2K, 999.4 stays below a thousand and
// loses its fraction, and only the cash panel puts a dollar sign in front. With the currency None
// there is no panel and no text object.
TEST(HudCanvas, StartsWithTheChosenLayoutAndMoneyPanelWithoutPlayingOrSaving) {
    struct Case {
        const char* canvasType;
        const char* currencyType;
        float money;
        const char* layout;       // the one layout shown
        const char* panel;        // the one money panel shown, or null
        const char* moneyText;
    };
    const Case cases[] = {
        {"GroupLevel", "Cash", 1234.5f, "Group", "Cash", "$1.2K"},
        {"GroupLevel", "Coins", 1500, "Group", "Coins", "1.5K"},
        {"IndivisualLevel", "Gems", 999.4f, "Individual", "Gems", "999"},
        {"CustomLevel", "None", 1500, "Custom", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.canvasType) + " " + c.currencyType);
        Hud h(c.canvasType, c.currencyType, c.money);
        const std::string fileBefore = h.s.saveFile();
        // Making one side a std::string compares the letters; two plain char pointers would
        // compare addresses.
        for (const char* layout : {"Group", "Individual", "Custom"}) EXPECT_EQ(h.shown(layout), layout == std::string(c.layout));
        for (const char* panel : {"Coins", "Gems", "Cash"}) {
            // The null test comes first because a std::string must not be built from a null
            // pointer, which is what the None case has.
            EXPECT_EQ(h.shown(panel), c.panel && panel == std::string(c.panel)) << panel;
            EXPECT_EQ(h.clip(panel).timesPlayed(), 0) << "the start plays no clip";
        }
        MainCanvas& mc = *MainCanvas::instance;
        // A missing text object reads as "" here, so the next check is needed to tell it from a
        // text that is there but empty.
        EXPECT_EQ(mc.currencyText ? mc.currencyText->text : "", c.moneyText);
        EXPECT_EQ(mc.currencyText.get() != nullptr, c.panel != nullptr);
        EXPECT_EQ(h.s.saveFile(), fileBefore) << "the start saves nothing";
    }
}

// One world at a time: the singletons belong to the newest.
TEST(HudCanvas, AMoneyChangeRefreshesTheTextPlaysTheClipAndSaves) {
    {
        // 1234.5 + 900 = 2134.5, which shows as $2.1K. The inner block ends this world before the
        // next one is built.
        Hud h("GroupLevel", "Cash", 1234.5f);
        h.s.world->service<eng::Input>().keyDown("M");   // the testing key: 900 more
        h.s.frames(1);
        EXPECT_EQ(h.text("Cash/Amount"), "$2.1K");
        EXPECT_TRUE(h.clip("Cash").isPlaying());
        EXPECT_FLOAT_EQ(h.s.savedRecord().playerSaveData.currency, 2134.5f);
    }
    // With no money panel the refresh still saves.
    Hud none("GroupLevel", "None", 10);
    // 75 differs from the 10 in the starting save, so finding it in the record proves that the
    // refresh wrote it.
    GameManager::instance->currency = 75;
    MainCanvas::instance->UpdateCurrencyText();
    EXPECT_FLOAT_EQ(none.s.savedRecord().playerSaveData.currency, 75);
}

TEST(HudCanvas, PanelsFollowThePlayingState) {
    struct Case {
        PlayingState state;
        bool prestart, playing, winning, losing;
    };
    // Playing is the one state that trades the prestart panel for the playing panel. Winning and
    // Losing add their end panel and leave prestart as it was.
    const Case cases[] = {
        {PlayingState::Idle, true, false, false, false},     {PlayingState::Playing, false, true, false, false},
        {PlayingState::Eol, true, false, false, false},      {PlayingState::Winning, true, false, true, false},
        {PlayingState::Losing, true, false, false, true},    {PlayingState::Battling, true, false, false, false},
        {PlayingState::Fighting, true, false, false, false},
    };
    Hud h("GroupLevel", "Coins");
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        // One world serves all the cases, so the panels go back to their starting flags each time;
        // otherwise a case would inherit what the one before it switched.
        h.at("Group/Prestart")->setActive(true);
        h.at("Group/Playing")->setActive(false);
        h.at("Winning")->setActive(false);
        h.at("Losing")->setActive(false);
        MainCanvas::instance->PanelsVisibility(c.state);
        EXPECT_EQ(h.shown("Group/Prestart"), c.prestart);
        EXPECT_EQ(h.shown("Group/Playing"), c.playing);
        EXPECT_EQ(h.shown("Winning"), c.winning);
        EXPECT_EQ(h.shown("Losing"), c.losing);
    }
    // Winning then losing: the last one shows alone. The play state's setters drive the panels.
    GameManager::instance->HasWon(true);
    // The loop's last case leaves both end panels hidden, so what shows now comes from these two
    // setters, and the second has to take down the panel the first put up.
    GameManager::instance->HasLost(true);
    EXPECT_FALSE(h.shown("Winning"));
    EXPECT_TRUE(h.shown("Losing"));
}

// The row and the text show the level the player has reached, counted on over every win; the town
// played starts again at 1 after the last one, so from the second round on the two differ.
TEST(HudCanvas, LevelReadOutsShowTheLevelReached) {
    // `first` equals the saved group level except in the huge case. There the fifth circle would
    // be 2147483644 + 4, one past the largest int, and the row starts at the level reached
    // instead.
    struct Case {
        const char* name;
        Counters counters;
        const char* text;
        int first;           // the number of the row's first circle
        const char* looks;   // of the five circles: p passed, c current, n coming
    };
    // The current circle is the level reached less the first of its group: for {3, 8, 6} that is 8
    // - 6 = 2, so circles 6 and 7 are passed, 8 is current, and 9 and 10 are coming.
    const Case cases[] = {
        {"the first round, third town", {3, 3, 1}, "Lv 3", 1, "ppcnn"},
        {"the second round, first town again", {1, 6, 6}, "Lv 6", 6, "cnnnn"},
        {"the second round, third town", {3, 8, 6}, "Lv 8", 6, "ppcnn"},
        {"the third round", {4, 12, 11}, "Lv 12", 11, "pcnnn"},
        // A group level near the top of an int, from an edited save: the row's sums would overflow.
        {"a huge group level", {1, 1000000, 2147483644}, "Lv 1000000", 1000000, "cnnnn"},
    };
    // These must be the names that hud() lists in levelImages.
    const std::map<char, std::string> look = {{'p', "passed"}, {'c', "current"}, {'n', "coming"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud group("GroupLevel", "Coins", 0, c.counters);
        for (int i = 0; i < 5; ++i) {
            const std::string path = "Group/Row/L" + std::to_string(i);
            EXPECT_EQ(group.text((path + "/N").c_str()), std::to_string(c.first + i));
            EXPECT_EQ(group.at(path.c_str())->getComponent<eng::Image>()->sprite, look.at(c.looks[i])) << path;
        }
        EXPECT_EQ(group.text("Group/Level"), c.text);
        EXPECT_FLOAT_EQ(group.at("Group/Bar")->getComponent<eng::Slider>()->value, 40) << "the boss's z";
    }
    // The town played is 2 and the level reached 12, so the text shows which counter it reads.
    // This layout writes a colon where the group layout has a space.
    Hud individual("IndivisualLevel", "Coins", 0, {2, 12, 11});
    EXPECT_EQ(individual.text("Individual/Level"), "Lv:12");
}

// Each town sets the stretch of z its bar runs over; a level that sets none keeps the HUD's own.
TEST(HudCanvas, TheLevelBarRunsOverTheTownsOwnStretch) {
    struct Case {
        const char* range;   // the level controller's levelBarRange, or none
        float min, max, filled;
    };
    // The filled part is (40 - min) / (max - min): 60 / 120 = 0.5 for [-20, 100], and -60 / -80 =
    // 0.75 for [100, 20]. The range [0, 0] counts as none set, which also keeps a zero out of the
    // divisor.
    const Case cases[] = {
        {nullptr, 0, 100, 0.4f},
        {"[0, 0]", 0, 100, 0.4f},
        {"[-20, 100]", -20, 100, 0.5f},
        {"[100, 20]", 100, 20, 0.75f},   // a town played down the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range ? c.range : "no level");
        // playerPos repeats the boss's place from hud(), so the expected z is 40 with or without a
        // level controller. The closing part ends in the comma that hud() needs.
        const std::string level = c.range ? std::string(R"({"name": "Level", "components": [{"type": "LevelController", "fields": {"playerPos": [0, 0, 40], "levelBarRange": )") +
                                                c.range + "}}]},"
                                          : "";
        Hud h("GroupLevel", "Coins", 0, {}, level);
        const eng::Slider& bar = *h.at("Group/Bar")->getComponent<eng::Slider>();
        EXPECT_FLOAT_EQ(bar.minValue, c.min);
        EXPECT_FLOAT_EQ(bar.maxValue, c.max);
        // The reversed range matters here too: a clamp that took min as the lower bound would turn
        // 40 into 100 for [100, 20].
        EXPECT_FLOAT_EQ(bar.value, 40) << "the boss's z";
        EXPECT_FLOAT_EQ(bar.normalizedValue(), c.filled);
    }
}

} // namespace

// Money in sounds "cash", money spent "purchase"; showing the saved money at the start sounds nothing.
TEST(HudCanvas, AMoneyRiseSoundsCashAndADropSoundsPurchase) {
    Hud h("GroupLevel", "Cash", 500);
    GameManager::instance->IsSoundOn(true);   // the save file of the fixture has it off
    const auto& sound = h.s.world->service<eng::Sound>();
    EXPECT_EQ(sound.count("cash").played + sound.count("purchase").played, 0);
    auto& gm = *GameManager::instance;
    // The counts add up from step to step. From the saved 500, 510 is a rise, 510 again is no
    // change and stays silent, 200 is a drop, and 1200 is the second rise.
    const struct {
        float money;
        int cash, purchase;
    } steps[] = {{510, 1, 0}, {510, 1, 0}, {200, 1, 1}, {1200, 2, 1}};
    for (const auto& step : steps) {
        gm.currency = step.money;
        MainCanvas::instance->UpdateCurrencyText();
        EXPECT_EQ(sound.count("cash").played, step.cash) << step.money;
        EXPECT_EQ(sound.count("purchase").played, step.purchase) << step.money;
    }
}
