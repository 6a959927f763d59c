#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/Input.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "game/state/SaveData.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

// The shipped game driven by taps on its settings and pause buttons, as a player would: through the
// input service and the UI event system, on the buttons' screen centres.
class SettingsAfterRestart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.start()) << game.error();
        step(10);
    }

    eng::World& world() { return game.session().world(); }

    void step(int frames) {
        for (int i = 0; i < frames; ++i) game.session().frame(1.0f / 60);
    }

    // The active widget of that name under any canvas (the HUD's, or one kept across loads).
    eng::GameObject* widget(const std::string& name) {
        for (eng::Canvas* canvas : world().findObjectsOfType<eng::Canvas>())
            if (eng::GameObject* o = findActive(canvas->gameObject(), name)) return o;
        return nullptr;
    }
    static eng::GameObject* findActive(eng::GameObject& o, const std::string& name) {
        if (!o.activeInHierarchy()) return nullptr;
        if (o.name() == name) return &o;
        for (eng::GameObject* child : o.children())
            if (eng::GameObject* hit = findActive(*child, name)) return hit;
        return nullptr;
    }

    glm::vec2 uiCentre(const std::string& name) {
        eng::GameObject* o = widget(name);
        const auto* rect = o ? o->getComponent<eng::RectTransform>() : nullptr;
        EXPECT_NE(rect, nullptr) << name << " is not shown";
        return rect ? rect->screenRect().center() : glm::vec2(-1);
    }

    // A finger down and up on the widget's centre, then two frames for the event system to act.
    void tap(const std::string& name) {
        ASSERT_NE(widget(name), nullptr) << name << " is not shown";
        const glm::vec2 at = eng::screenPointFromUi(world(), uiCentre(name));
        auto& input = world().service<eng::Input>();
        input.fingerDown(0, at);
        step(1);
        input.fingerUp(0, at);
        step(2);
    }

    std::optional<SaveData> saved() {
        std::string error;
        auto file = SaveData::fromXml(state_test::readBytes(game.dataDir() / "progress.save"), error);
        EXPECT_TRUE(file) << error;
        return file;
    }

    // Pause stops time and shows the pause panel; resume starts it again and hides the panel.
    void pauseAndResume(const char* when) {
        SCOPED_TRACE(when);
        tap("PauseButton");
        EXPECT_EQ(world().time().timeScale, 0.0f);
        EXPECT_FALSE(GameManager::instance->gameInputEnabled);
        tap("Resume");
        EXPECT_EQ(world().time().timeScale, 1.0f);
        EXPECT_TRUE(GameManager::instance->gameInputEnabled);
        EXPECT_EQ(widget("Resume"), nullptr);
    }

    // The sound and vibration buttons each flip their setting, its on/off toggles and the save, and
    // flip them back.
    void toggleSettings(const char* when) {
        SCOPED_TRACE(when);
        GameManager* gm = GameManager::instance;
        struct Switch {
            const char* button;
            bool GameManager::*setting;
            std::vector<eng::Ref<eng::GameObject>> GameManager::*toggles;
            bool PlayerSaveData::*savedSetting;
        };
        const Switch switches[] = {
            {"Sound", &GameManager::isSoundOn, &GameManager::soundToggles, &PlayerSaveData::isSoundOn},
            {"Vibration", &GameManager::isHapticOn, &GameManager::hapticsToggles, &PlayerSaveData::isHapticOn},
        };
        tap("SettingsButton");
        for (const Switch& sw : switches) {
            SCOPED_TRACE(sw.button);
            const auto& toggles = gm->*sw.toggles;
            ASSERT_EQ(toggles.size(), 2u);
            for (bool expectOn : {false, true}) {
                tap(sw.button);
                EXPECT_EQ(gm->*sw.setting, expectOn);
                const auto file = saved();
                EXPECT_TRUE(file && file->playerSaveData.*sw.savedSetting == expectOn);
                ASSERT_TRUE(toggles[0] && toggles[1]) << "a toggle is gone";
                EXPECT_EQ(toggles[0]->activeSelf(), expectOn);
                EXPECT_EQ(toggles[1]->activeSelf(), !expectOn);
            }
        }
        tap("Close");
        EXPECT_EQ(widget("Sound"), nullptr);
    }

    ShippedGame game;
};

TEST_F(SettingsAfterRestart, PauseAndSettingsKeepWorkingAcrossRestarts) {
    pauseAndResume("first scene");
    toggleSettings("first scene");

    for (int restart = 1; restart <= 2; ++restart) {
        const std::string when = "after restart " + std::to_string(restart);
        GameManager::instance->RestartFunction();
        step(5);
        const auto managers = world().findObjectsOfType<GameManager>(true);
        ASSERT_EQ(managers.size(), 1u) << when;
        EXPECT_EQ(managers[0], GameManager::instance) << when;
        for (const auto& toggle : GameManager::instance->soundToggles)
            EXPECT_TRUE(toggle && toggle->isDescendantOf(&GameManager::instance->gameObject())) << when;
        for (const auto& toggle : GameManager::instance->hapticsToggles)
            EXPECT_TRUE(toggle && toggle->isDescendantOf(&GameManager::instance->gameObject())) << when;
        pauseAndResume(when.c_str());
        toggleSettings(when.c_str());
    }
}

// In the first frame of the reloaded scene, its own copy of GameManager (about to go) shows nothing and
// takes no tap: the pause button pressed then is the persistent one.
TEST_F(SettingsAfterRestart, ATapInTheFirstFrameAfterARestartReachesTheKeptButtons) {
    GameManager::instance->RestartFunction();
    step(1);
    pauseAndResume("first frame after the restart");
}

// The pause panel's restart button reloads the level unpaused, with the pause panel closed.
TEST_F(SettingsAfterRestart, RestartFromThePausePanel) {
    tap("PauseButton");
    ASSERT_EQ(world().time().timeScale, 0.0f);
    tap("Restart");
    step(5);
    EXPECT_EQ(world().time().timeScale, 1.0f);
    EXPECT_EQ(widget("Resume"), nullptr);
    EXPECT_EQ(world().findObjectsOfType<GameManager>(true).size(), 1u);
    pauseAndResume("after the panel's restart");
}

// The gear and pause buttons stay under the HUD's end panels, whose dim covers and blocks them as
// before; the settings panel covers the HUD (its sound button lies over the stick's area).
TEST_F(SettingsAfterRestart, EndPanelsCoverTheButtonsAndSettingsCoverTheHud) {
    auto& events = world().service<eng::EventSystem>();
    const glm::vec2 pause = uiCentre("PauseButton");
    eng::Graphic* hit = events.raycast(pause);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->gameObject().name(), "PauseButton");

    ASSERT_TRUE(MainCanvas::instance && MainCanvas::instance->losingPanel);
    MainCanvas::instance->losingPanel->setActive(true);
    hit = events.raycast(pause);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(&hit->gameObject(), MainCanvas::instance->losingPanel.get());
    MainCanvas::instance->losingPanel->setActive(false);

    tap("SettingsButton");
    hit = events.raycast(uiCentre("Sound"));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->gameObject().name(), "Sound");
}

} // namespace
