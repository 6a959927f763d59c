#include "game/presentation/LevelManager.hpp"

#include <algorithm>
#include <string>

#include "engine/core/Random.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/scene/Codec.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "game/objectives/TargetsBarController.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/SaveManager.hpp"

LevelManager* LevelManager::instance = nullptr;

namespace {

template <class T> bool holds(const std::vector<T>& list, int i) { return i >= 0 && std::size_t(i) < list.size(); }

// Level data that names an entry its list does not have builds nothing of it; the log says which.
void missing(eng::World& world, const std::string& what, int index, std::size_t size, const std::string& list) {
    world.log().write("LevelManager on \"" + what + "\": no entry " + std::to_string(index) + " in " + list + " (" +
                      std::to_string(size) + " entries); it is skipped");
}

// A draw from the closed range between two bounds given in either order.
float between(eng::Random& random, float a, float b) { return random.range(std::min(a, b), std::max(a, b)); }

} // namespace

LevelManager::~LevelManager() {
    if (instance == this) instance = nullptr;
}

void LevelManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void LevelManager::onStart() {
    SetVariables();
    countTowns();
    startRoutine(spawnLevel());
}

// The level list is the one place that says how many towns there are: the last of them ends the
// game and the next win starts again at the first, so a town added to the list is played after the
// one before it. Start hooks run after every creation hook, so the game manager is there.
void LevelManager::countTowns() {
    if (isLevelSpawned && !levels.empty() && GameManager::instance) GameManager::instance->finalLevelNo = int(levels.size());
}

void LevelManager::SetVariables() {
    if (startingGround) startingGround->setActive(isStartingGroundOn);
}

eng::Routine LevelManager::spawnLevel() {
    // After a restart the save is already loaded: build at once, in the scene's first frame, so that
    // the level is open before any input of that frame reaches it.
    auto loaded = [] { return SaveManager::instance && SaveManager::instance->hasLoaded; };
    if (!loaded()) co_await eng::until(loaded);
    if (isLevelSpawned) {
        const int index = chooseLevel();
        if (holds(levels, index) && levels[std::size_t(index)]) {
            levelIndex_ = index;
            level_.reset(world().instantiate(levels[std::size_t(index)], &gameObject()));
        } else {
            missing(world(), gameObject().name(), index, levels.size(), "levels");
        }
    }
    applyTheme();
    if (isEnvironmentSpawned) SpawnEnvironment();
}

// The bar is switched on before the level is copied: the level's targets register in their creation
// hooks, with the bar that is on. A picked level shows its own bar too, so that its targets never
// reach for a bar that is off.
int LevelManager::chooseLevel() {
    int index = 0;
    const int n = int(levels.size());
    const int L = GameManager::instance ? GameManager::instance->levelNo : 1;
    if (isLevelPicked) index = levelNumber;
    else if (L > n) index = world().random().range(0, n);
    else index = L - 1;
    showLevelTargets(index);
    return index;
}

void LevelManager::showLevelTargets(int index) {
    TargetsBarController* bars = TargetsBarController::Instance;
    if (bars && !bars->ShowLevelTargets(index))
        missing(world(), gameObject().name(), index, bars->levelTargets.size(), "TargetsBarController.levelTargets");
}

void LevelManager::applyTheme() {
    const int t = isThemeRandom ? world().random().range(0, int(levelTheme.size())) : themeNumber;
    if (!holds(levelTheme, t)) return missing(world(), gameObject().name(), t, levelTheme.size(), "levelTheme");
    themeIndex_ = t;
    if (eng::RenderSettings* scene = eng::RenderSettings::find(world())) {
        scene->setSkyMaterial(levelTheme[std::size_t(t)].skyboxMaterial);
        scene->fogColor = levelTheme[std::size_t(t)].fogColor;
    }
}

void LevelManager::SpawnEnvironment() {
    if (!environmentHolder) {
        world().log().write("LevelManager on \"" + gameObject().name() + "\": no environmentHolder to scatter under; nothing is scattered");
        return;
    }
    for (eng::GameObject* child : std::vector<eng::GameObject*>(environmentHolder->children())) world().destroyNow(child);

    const int e = isEnvironmentRandom ? world().random().range(0, int(environments.size())) : environmentNumber;
    if (!holds(environments, e)) return missing(world(), gameObject().name(), e, environments.size(), "environments");
    environmentIndex_ = e;
    const Environments& set = environments[std::size_t(e)];
    if (set.spawnableItems.empty()) {
        if (set.spawnableItemsAmount > 0)
            world().log().write("LevelManager on \"" + gameObject().name() + "\": environment \"" + set.environmentName +
                                "\" has no spawnableItems; nothing is scattered");
        return;
    }
    if (set.spawnableItemsAmount >= 2) {
        placeRow(set, 1);
        placeRow(set, -1);
    } else if (set.spawnableItemsAmount == 1 && set.spawnableItems.front()) {
        world().instantiate(set.spawnableItems.front(), environmentHolder);
    }
}

// One row of amount / 2 items; the left row (xSign -1) mirrors the right one's x range. The draws for
// each item come in the order item, x, y, z.
void LevelManager::placeRow(const Environments& set, float xSign) {
    eng::Random& random = world().random();
    const glm::vec3 lo = set.minSpawnableItemsPosition, hi = set.maxSpawnableItemsPosition;
    for (int j = 0; j < set.spawnableItemsAmount / 2; ++j) {
        const eng::TemplateRef& item = set.spawnableItems[std::size_t(random.range(0, int(set.spawnableItems.size())))];
        const float x = between(random, xSign * lo.x, xSign * hi.x);
        const float y = between(random, lo.y, hi.y);
        const float z = between(random, lo.z * float(j), hi.z * float(j));
        if (!item) continue;
        world().instantiate(item, environmentHolder)->transform().setPosition({x, y, z});
    }
}


GETAWAY_COMPONENT(LevelManager,
    field("levels", &LevelManager::levels),
    field("isLevelSpawned", &LevelManager::isLevelSpawned),
    field("isLevelPicked", &LevelManager::isLevelPicked),
    field("levelNumber", &LevelManager::levelNumber, range(0, 1e6)),
    field("startingGround", &LevelManager::startingGround),
    field("isStartingGroundOn", &LevelManager::isStartingGroundOn),
    field("levelTheme", &LevelManager::levelTheme),
    field("isThemeRandom", &LevelManager::isThemeRandom),
    field("themeNumber", &LevelManager::themeNumber, range(0, 1e6)),
    field("isEnvironmentSpawned", &LevelManager::isEnvironmentSpawned),
    field("environmentHolder", &LevelManager::environmentHolder),
    field("environments", &LevelManager::environments),
    field("isEnvironmentRandom", &LevelManager::isEnvironmentRandom),
    field("environmentNumber", &LevelManager::environmentNumber, range(0, 1e6)));
