#include "game/state/GameManager.hpp"

#include <cmath>

#include "engine/audio/Sound.hpp"
#include "engine/core/Gui.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Analytics.hpp"
#include "engine/services/Haptics.hpp"
#include "engine/services/Screen.hpp"
#include "engine/services/Timeline.hpp"
#include "engine/tween/Tweens.hpp"
#include "game/player/PlayerController.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "game/presentation/SoundBank.hpp"
#include "game/state/SaveManager.hpp"

GameManager* GameManager::instance = nullptr;

GameManager::~GameManager() {
    // A world torn down without hooks (the end of a test) must not leave a dangling instance.
    if (instance == this) instance = nullptr;
}

void GameManager::onCreate() {
    world().keepAcrossLoads(&gameObject());
    if (!instance) {
        instance = this;
        auto& sound = world().service<eng::Sound>();
        SoundBank::defineAll(sound);
        sound.setMuted(!isSoundOn);
    } else {
        instance->adoptToggles(*this);
        // Out of sight at once: until the end of the frame its buttons would still draw and take taps.
        gameObject().setActive(false);
        world().destroy(&gameObject());
    }
    SetScreenResolution(targetResolution);
}

void GameManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void GameManager::onStart() {
    if (instance != this) return;   // a copy on its way out
    world().service<eng::Analytics>().gameplayStarted();
}

void GameManager::onFrame() {
    if (instance != this) return;
    if (isTesting) testingStep();
}

// ---------------------------------------------------------------- properties

void GameManager::HasStarted(bool value) {
    hasStarted = value;
    if (!value) return;
    playingState = PlayingState::Playing;
    panelsVisibility(PlayingState::Playing);
    world().service<eng::Analytics>().levelStarted(levelNo);
    world().service<eng::Timeline>().record("level started", {{"level", levelNo}}, eng::Timeline::Keep::Always);
}

void GameManager::IsEoL(bool value) {
    isEoL = value;
    playingState = PlayingState::Eol;
}

void GameManager::HasWon(bool value) {
    hasWon = value;
    if (!value) return;
    auto& analytics = world().service<eng::Analytics>();
    analytics.levelCompleted();
    if (levelNo == finalLevelNo) analytics.gameEnded();   // the last town won
    playingState = PlayingState::Winning;
    panelsVisibility(PlayingState::Winning);
    world().service<eng::Sound>().play("win");
    advanceLevelCounters();
    save();
}

void GameManager::HasLost(bool value) {
    hasLost = value;
    if (value) {
        world().service<eng::Analytics>().levelFailed();
        playingState = PlayingState::Losing;
        panelsVisibility(PlayingState::Losing);
        world().service<eng::Sound>().play("lose");
    }
    save();
}

void GameManager::IsSoundOn(bool value) {
    isSoundOn = value;
    showToggles(soundToggles, value);
    world().service<eng::Sound>().setMuted(!value);   // every sound at once, from the next frame
}

void GameManager::IsHapticOn(bool value) {
    isHapticOn = value;
    showToggles(hapticsToggles, value);
    world().service<eng::Haptics>().setEnabled(value);
}

void GameManager::showToggles(const std::vector<eng::Ref<eng::GameObject>>& toggles, bool on) {
    // A toggle that is gone (a list bound to objects of an unloaded scene) is skipped.
    if (toggles.size() > 0 && toggles[0]) toggles[0]->setActive(on);
    if (toggles.size() > 1 && toggles[1]) toggles[1]->setActive(!on);
}

void GameManager::adoptToggles(const GameManager& copy) {
    // The copy in a reloaded scene may point at that scene's fresh toggle objects; the instance takes
    // them over when its own are gone. Toggles under the copy itself go with it and are no use.
    auto usable = [&](const std::vector<eng::Ref<eng::GameObject>>& list) {
        if (list.size() < 2) return false;
        for (const auto& t : list)
            if (!t || t->isDescendantOf(&copy.gameObject())) return false;
        return true;
    };
    auto gone = [](const std::vector<eng::Ref<eng::GameObject>>& list) {
        return list.size() < 2 || !list[0] || !list[1];
    };
    if (gone(soundToggles) && usable(copy.soundToggles)) {
        soundToggles = copy.soundToggles;
        showToggles(soundToggles, isSoundOn);
    }
    if (gone(hapticsToggles) && usable(copy.hapticsToggles)) {
        hapticsToggles = copy.hapticsToggles;
        showToggles(hapticsToggles, isHapticOn);
    }
}

// ---------------------------------------------------------------- operations

void GameManager::SoundButton() {
    IsSoundOn(!IsSoundOn());
    save();
}

void GameManager::HapticButton() {
    IsHapticOn(!IsHapticOn());
    save();
}

void GameManager::SetScreenResolution(int getResolution) {
    auto& screen = world().service<eng::Screen>();
    if (screen.width() > getResolution) {
        const float h = float(screen.height()) / float(screen.width()) * float(getResolution);
        screen.setResolution(getResolution, int(std::nearbyint(h)), true);   // ties to even
    }
    screen.setTargetFrameRate(targetFps);
}

void GameManager::RestartFunction() {
    // The reload happens once, at the end of the frame: a second tap in the same frame (two fingers
    // on the end panel's button) is no second restart.
    if (restartFrame_ == world().time().frameCount) return;
    restartFrame_ = world().time().frameCount;
    // The level the reload plays: after a win the counters have already moved on.
    world().service<eng::Timeline>().record("level restarted", {{"level", levelNo}}, eng::Timeline::Keep::Always);
    playingState = PlayingState::Idle;
    hasStarted = false;
    HasWon(false);
    HasLost(false);
    // A restart from the pause menu would otherwise load a frozen level.
    world().time().timeScale = 1;
    inputBeforePause_.reset();
    killAllTweens();
    world().reloadActiveScene();
}

void GameManager::PauseFunction() {
    // A second pause must not forget what the first one found.
    if (!inputBeforePause_) inputBeforePause_ = gameInputEnabled;
    world().time().timeScale = 0;
    gameInputEnabled = false;
}

// Resuming gives back the stick only if play had it: behind the winning and losing panels it stays
// off (else the wrecked van drives on under the losing panel), and a scripted move that held it off
// when the game paused still holds it, unless that move ended meanwhile and switched it back on.
void GameManager::ResumeFunction() {
    world().time().timeScale = 1;
    const bool before = inputBeforePause_.value_or(true);
    inputBeforePause_.reset();
    const bool levelOver = playingState == PlayingState::Winning || playingState == PlayingState::Losing;
    gameInputEnabled = !levelOver && (before || gameInputEnabled);
}

void GameManager::advanceLevelCounters() {
    using Type = VariablesExtensions::GameCanvasType;
    switch (gameCanvasType) {
    case Type::IndivisualLevel:
        levelNo = levelNo < finalLevelNo ? levelNo + 1 : 1;
        ++levelNoText;
        break;
    case Type::GroupLevel:
        ++levelNo;
        ++specialLevel;
        ++levelNoText;
        if (specialLevel == 6) {
            groupLevel += 5;
            specialLevel = 1;
        }
        break;
    case Type::CustomLevel:
        ++levelNo;
        break;
    }
}

void GameManager::save() {
    if (SaveManager::instance) SaveManager::instance->Save();
}

// ---------------------------------------------------------------- testing keys and overlay

void GameManager::testingStep() {
    auto& time = world().time();
    deltaTime += (time.unscaledDeltaTime - deltaTime) * 0.1f;
    const auto& input = world().service<eng::Input>();
    if (input.getKeyDown("1")) time.timeScale = 0;
    if (input.getKeyDown("2")) time.timeScale = 0.5f;
    if (input.getKeyDown("3")) time.timeScale = 1;
    if (input.getKeyDown("4")) time.timeScale += 1;
    if (input.getKeyDown("R")) RestartFunction();
    if (input.getKeyDown("Backspace") && SaveManager::instance) SaveManager::instance->DeleteSaveData();
    if (input.getKeyDown("W")) playerWon();
    if (input.getKeyDown("M")) {
        currency += 900;
        updateCurrencyText();
    }
}

void GameManager::onGui() {
    if (instance != this || !isShowingFPS) return;
    const auto& screen = world().service<eng::Screen>();
    const int fontSize = screen.height() * 2 / 100;
    std::string text = VariablesExtensions::fixedPoint(deltaTime * 1000, 1) + " ms (" +
                       VariablesExtensions::fixedPoint(1 / deltaTime, 0) + " fps )";
    // One line at the lower-left corner of the screen.
    world().service<eng::Gui>().label({0, float(screen.height() - fontSize)}, {float(screen.width()), float(fontSize)},
                                      std::move(text), fontSize, eng::Color{0, 0, 0, 1});
}

// ---------------------------------------------------------------- calls into other subsystems

void GameManager::panelsVisibility(PlayingState state) {
    if (MainCanvas::instance) MainCanvas::instance->PanelsVisibility(state);
}

void GameManager::updateCurrencyText() {
    if (MainCanvas::instance) MainCanvas::instance->UpdateCurrencyText();
}

void GameManager::playerWon() {
    if (PlayerController::instance) PlayerController::instance->playerWon();
}

void GameManager::killAllTweens() { world().service<eng::Tweens>().killAll(); }

GETAWAY_COMPONENT(GameManager,
    field("isTesting", &GameManager::isTesting),
    field("isCapturing", &GameManager::isCapturing),
    field("saveDisabled", &GameManager::saveDisabled),
    field("isShowingFPS", &GameManager::isShowingFPS),
    field("targetResolution", &GameManager::targetResolution, range(1, 100000)),
    field("targetFps", &GameManager::targetFps, range(1, 1000)),
    field("playingState", &GameManager::playingState),
    field("gameCanvasType", &GameManager::gameCanvasType),
    field("currencyType", &GameManager::currencyType),
    field("gameInputEnabled", &GameManager::gameInputEnabled),
    field("swipe", &GameManager::swipe),
    field("sensitivity", &GameManager::sensitivity, range(0, 1000)),
    field("levelNo", &GameManager::levelNo, range(1, 1e6)),
    field("levelNoText", &GameManager::levelNoText, range(1, 1e6)),
    field("finalLevelNo", &GameManager::finalLevelNo, range(1, 1e6)),
    field("groupLevel", &GameManager::groupLevel, range(0, 1e6)),
    field("specialLevel", &GameManager::specialLevel, range(0, 1e6)),
    field("currency", &GameManager::currency, range(0, 1e9)),
    field("isSoundOn", &GameManager::isSoundOn),
    field("soundToggles", &GameManager::soundToggles),
    field("isHapticOn", &GameManager::isHapticOn),
    field("hapticsToggles", &GameManager::hapticsToggles),
    op("SoundButton", &GameManager::SoundButton),
    op("HapticButton", &GameManager::HapticButton),
    op("RestartFunction", &GameManager::RestartFunction),
    op("PauseFunction", &GameManager::PauseFunction),
    op("ResumeFunction", &GameManager::ResumeFunction));
