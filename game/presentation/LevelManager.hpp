#pragma once
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/Routine.hpp"
#include "engine/scene/SceneEvent.hpp"
#include "game/presentation/Environments.hpp"
#include "game/presentation/LevelTheme.hpp"

// Builds the level when the scene starts. Once the save is loaded it copies the level object of the
// level number under its own object (or the picked one, or a random one past the last level), shows
// that level's targets bar, puts the theme's sky and fog on the scene and scatters an environment set.
// What every town shares (the boss, the camera rig, the HUD) is the scene's; a level object carries
// the town alone.
class LevelManager : public eng::Component {
public:
    static LevelManager* instance;

    std::vector<eng::TemplateRef> levels;   // level number n at index n - 1; their number is GameManager::finalLevelNo
    bool isLevelSpawned = false;
    bool isLevelPicked = false;             // always levelNumber, whatever the level number
    int levelNumber = 0;                    // an index into levels
    eng::Ref<eng::GameObject> startingGround;
    bool isStartingGroundOn = false;
    std::vector<LevelTheme> levelTheme;
    bool isThemeRandom = false;
    int themeNumber = 0;
    bool isEnvironmentSpawned = false;
    eng::Ref<eng::GameObject> environmentHolder;   // parent of the scattered items
    std::vector<Environments> environments;
    bool isEnvironmentRandom = false;
    int environmentNumber = 0;

    void SpawnEnvironment();
    void SetVariables();

    // What the spawner chose; -1 before it has (or when it did not).
    int spawnedLevelIndex() const { return levelIndex_; }
    int appliedThemeIndex() const { return themeIndex_; }
    int spawnedEnvironmentIndex() const { return environmentIndex_; }
    eng::GameObject* spawnedLevel() const { return level_; }

    ~LevelManager() override;

protected:
    void onCreate() override { instance = this; }
    void onStart() override;
    void onDestroy() override;

private:
    void countTowns();
    eng::Routine spawnLevel();
    int chooseLevel();
    void showLevelTargets(int index);
    void applyTheme();
    void placeRow(const Environments& set, float xSign);

    int levelIndex_ = -1;
    int themeIndex_ = -1;
    int environmentIndex_ = -1;
    eng::Ref<eng::GameObject> level_;
};
