#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"
#include "game/state/VariablesExtensions.hpp"

// The state of play: playing state, input gate, level counters, money and the sound and haptics
// settings (the sound setting mutes all of the game's sound). Lives on a persistent object of the
// first scene; the copy in a reloaded scene removes itself, so one instance serves the whole run.
// Its property setters are where play changes phase (HUD panels, analytics, level counters, saving).
//
// Testing keys while isTesting is on: 1, 2, 3 set the time scale to 0, 0.5, 1 and 4 adds 1; R
// restarts; Backspace deletes the save file; W wins the level; M adds 900 money.
class GameManager : public eng::Component {
public:
    enum class PlayingState : std::int32_t { Idle = 0, Playing = 1, Eol = 2, Winning = 3, Losing = 4, Battling = 5, Fighting = 6 };

    static GameManager* instance;

    bool isTesting = false;
    // Switches on the capture tool for recording clips (RecordingController); off for players.
    // Set in level data or with the program's --capture flag, and read when a level starts.
    bool isCapturing = false;
    bool saveDisabled = false;
    bool isShowingFPS = false;
    int targetResolution = 720;
    int targetFps = 60;
    PlayingState playingState = PlayingState::Idle;
    VariablesExtensions::GameCanvasType gameCanvasType = VariablesExtensions::GameCanvasType::GroupLevel;
    VariablesExtensions::CurrencyType currencyType = VariablesExtensions::CurrencyType::Coins;
    bool gameInputEnabled = false;
    glm::vec2 swipe{0};
    float sensitivity = 0;
    int levelNo = 1;
    int levelNoText = 1;    // the level reached, counted on over every win; what the HUD shows
    int finalLevelNo = 0;   // the number of towns: the level spawner sets it from its level list
    int groupLevel = 0;
    int specialLevel = 0;
    float currency = 0;
    bool hasStarted = false;
    bool isEoL = false;
    bool hasWon = false;
    bool hasLost = false;
    bool hasLoadedLevel = false;
    bool isSoundOn = true;
    std::vector<eng::Ref<eng::GameObject>> soundToggles;     // [0] shown while on, [1] while off
    bool isHapticOn = true;
    std::vector<eng::Ref<eng::GameObject>> hapticsToggles;
    float deltaTime = 0;   // smoothed frame time for the overlay

    // Properties. A setter is the change of play it names and does what that change means (panels,
    // analytics, level counters, the save, the settings toggles); assigning the field does none of it.
    bool HasStarted() const { return hasStarted; }
    void HasStarted(bool value);
    bool IsEoL() const { return isEoL; }
    void IsEoL(bool value);
    bool HasWon() const { return hasWon; }
    void HasWon(bool value);
    bool HasLost() const { return hasLost; }
    void HasLost(bool value);
    bool IsSoundOn() const { return isSoundOn; }
    void IsSoundOn(bool value);
    bool IsHapticOn() const { return isHapticOn; }
    void IsHapticOn(bool value);
    float Currency() const { return currency; }
    void Currency(float value) { currency = value; }

    void SoundButton();
    void HapticButton();
    void SetScreenResolution(int getResolution);
    void RestartFunction();
    void PauseFunction();
    void ResumeFunction();

    ~GameManager() override;

protected:
    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onGui() override;
    void onDestroy() override;

private:
    void testingStep();
    void advanceLevelCounters();
    void adoptToggles(const GameManager& copy);
    static void showToggles(const std::vector<eng::Ref<eng::GameObject>>& toggles, bool on);
    void save();

    // Calls into parts of the game that other subsystems own.
    void panelsVisibility(PlayingState state);
    void updateCurrencyText();
    void playerWon();
    void killAllTweens();

    std::int64_t restartFrame_ = -1;   // the frame of the last restart: one a frame
    std::optional<bool> inputBeforePause_;   // set while paused
};

GETAWAY_ENUM(GameManager::PlayingState, "Idle", "Playing", "Eol", "Winning", "Losing", "Battling", "Fighting");
