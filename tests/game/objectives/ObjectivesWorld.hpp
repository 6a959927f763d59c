/*
 * Builds a small scene as JSON and drives it frame by frame, so that tests can call placements and
 * the chain directly and read what follows. Nodes from placementObject go into objectivesScene,
 * whose text the ObjectivesWorld constructor loads after pointing the storage at a temporary
 * directory. Objects refer to one another by path strings, so renaming one means changing its refs
 * and the accessors too. Accessors look their target up at each call, so they keep working after a
 * scene reload.
 */
#pragma once
// A robbery site without its fight: the shop's stay placement with a bar, the parking spot's trigger
// placement, an upgrade station, the objective chain with its panel, and an object tagged "Player"
// that walks in and out by calls. The save and the money are GameManager's and SaveManager's.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.hpp"
#include "engine/services/Timeline.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/objectives/ObjectiveManager.hpp"
#include "game/objectives/ObjectivesPanelManager.hpp"
#include "game/objectives/Placement.hpp"
#include "game/objectives/ProgressBar.hpp"
#include "game/objectives/Trigger.hpp"
#include "game/presentation/LevelController.hpp"
#include "tests/game/state/StateWorld.hpp"

namespace objectives_test {

// The refs assume that the object becomes a child of "Site". The delay is in seconds, and a
// negative one turns it off.
inline nlohmann::json placementObject(const std::string& name, const std::string& type, float delay,
                                      const std::string& bar = "") {
    // Zero still counts as a delay: -1 gives _useDelay false with time 0, 0 gives true with time
    // 0, and 0.5 gives true with 0.5. The clamp keeps a negative time out of the component.
    nlohmann::json fields = {{"_canvasGroup", {{"ref", "Site/" + name}}}, {"BoxType", type}, {"_useDelay", delay >= 0},
                             {"_delayTime", std::max(delay, 0.0f)}, {"objectiveManager", {{"ref", "Site"}}}};
    // Without a bar name these fields are left out, and the component keeps its own defaults for
    // them.
    if (!bar.empty()) fields.update({{"_useProgressBar", true}, {"_progressBar", {{"ref", bar}}}, {"_resetOnExit", true}});
    return {{"name", name},
            {"components", {{{"type", "CanvasGroup"}},
                            {{"type", "Trigger"}, {"fields", {{"_useTagsLimit", true}, {"_allowedTags", {"Player"}}}}},
                            {{"type", "Placement"}, {"fields", fields}}}}};
}

// The chain: each entry is {text, reward, type}.
// With `sites`, an AI_Manager lists the site as the level's only robbery site (and, as in a level,
// switches its shop placement off until its gang is beaten).
inline std::string objectivesScene(float shopDelay, const nlohmann::json& chain, const std::string& saveFields = "{}",
                                   bool sites = false) {
    // Only the shop takes the caller's delay and the bar; the other two placements have fixed
    // delays and no bar.
    nlohmann::json site = {
        {"name", "Site"},
        {"components", {{{"type", "ObjectiveManager"},
                         {"fields", {{"cashAmount", 250}, {"objectiveAttached", "RobShop"},
                                     {"CarPlacement", {{"ref", "Site/Car"}}}, {"ShopePlacement", {{"ref", "Site/Shop"}}}}}}}},
        {"children", {placementObject("Shop", "stay", shopDelay, "Bar"), placementObject("Car", "trigger", 0),
                      placementObject("Station", "_upgrade", 0.5f)}}};
    // The bar is a root object, so switching the site or its shop off does not switch the bar off
    // with it.
    nlohmann::json bar = {
        {"name", "Bar"},
        {"components", {{{"type", "RectTransform"}},
                        {{"type", "Canvas"}},
                        {{"type", "Image"}, {"fields", {{"type", "Filled"}, {"fillAmount", 0}}}},
                        {{"type", "PlacementProgressBar"},
                         {"fields", {{"_useText", true}, {"_text", {{"ref", "Bar/Label"}}}, {"_isHealthBar", true},
                                     {"_textFormat", "{0} of {1}"}}}}}},
        {"children", {{{"name", "Label"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}}}}}}}};
    nlohmann::json list = nlohmann::json::array();
    // Entries are read by position, so each needs all three items in this order.
    for (const auto& e : chain) list.push_back({{"objectiveDescription", e[0]}, {"reward", e[1]}, {"objectiveType", e[2]}});
    nlohmann::json level = {{"name", "Level"}, {"components", {{{"type", "LevelController"}, {"fields", {{"objectivesDatas", list}}}}}}};
    // The starting text lets a test tell a panel the chain has not yet written to from one showing
    // an objective.
    nlohmann::json panel = {
        {"name", "Panel"},
        {"components", {{{"type", "ObjectivesPanelManager"}, {"fields", {{"objectiveDescriptionText", {{"ref", "Panel"}}}}}},
                        {{"type", "RectTransform"}},
                        {{"type", "Text"}, {"fields", {{"text", "scene text"}}}}}}};
    nlohmann::json walker = {{"name", "Walker"}, {"tag", "Player"}};
    nlohmann::json stranger = {{"name", "Stranger"}, {"tag", "Enemy"}};
    nlohmann::json objects = nlohmann::json::array({site, bar, level, panel, walker, stranger});
    if (sites)
        objects.push_back({{"name", "AI"}, {"components", {{{"type", "AI_Manager"}, {"fields", {{"AllObjectives", {{{"ref", "Site"}}}}}}}}}});
    return state_test::stateScene("{}", saveFields, objects.dump());
}

struct ObjectivesWorld {
    // Declared before the world, so it is destroyed after it: the directory outlives whatever uses
    // it.
    state_test::TempDir dir;
    std::unique_ptr<eng::World> world;

    explicit ObjectivesWorld(float shopDelay = 1,
                             const nlohmann::json& chain = {{"Rob the shop", 100, "RobShop"}, {"Buy a gun", 50, "UpgradeWeapon"}},
                             const std::string& saveFields = "{}", bool sites = false) {
        auto content = eng::Content::fromFiles({{"project.json", R"({"tags": ["Untagged", "Player", "Enemy"]})"},
                                                {"scenes/TestObjectives.json", objectivesScene(shopDelay, chain, saveFields, sites)}});
        world = std::make_unique<eng::World>(eng::WorldConfig{1, content});
        // Must come before the scene load, so that a save read or written during the load already
        // uses the temporary directory.
        world->service<eng::Storage>().setDataDir(dir.path());
        world->loadSceneNow("TestObjectives");
        frames(1);
    }

    // Steps are fixed at 1/60 s: 30 frames make half a second. Tests of a one-second delay run
    // some frames beyond 60 to leave a margin.
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
    }
    GameManager& gm() const { return *GameManager::instance; }
    SaveManager& sm() const { return *SaveManager::instance; }
    // Reads the file on disk, not the save in memory. A record that does not parse comes back as a
    // default SaveData and the error text is dropped, so an expected default value does not prove
    // that a save was written.
    SaveData savedRecord() const {
        std::string error;
        auto r = SaveData::fromXml(state_test::readBytes(dir.path() / "test.save"), error);
        return r ? *r : SaveData{};
    }
    // Splits at the first slash: "Bar/Label" finds the root "Bar", then "Label" under it; a path
    // with no slash is the root itself. The path must exist, as the pointers are dereferenced
    // unchecked.
    eng::GameObject& object(const std::string& path) const {
        const auto slash = path.find('/');
        eng::GameObject* root = world->findObject(path.substr(0, slash));
        return slash == std::string::npos ? *root : *root->find(path.substr(slash + 1));
    }
    template <class T> T& on(const std::string& path) const { return *object(path).getComponent<T>(); }
    Placement& shop() const { return on<Placement>("Site/Shop"); }
    Placement& car() const { return on<Placement>("Site/Car"); }
    Placement& station() const { return on<Placement>("Site/Station"); }
    ObjectiveManager& site() const { return on<ObjectiveManager>("Site"); }
    ProgressBar& bar() const { return on<ProgressBar>("Bar"); }
    eng::Image& fill() const { return on<eng::Image>("Bar"); }
    std::string barText() const { return on<eng::Text>("Bar/Label").text; }
    eng::GameObject* walker() const { return &object("Walker"); }
    ObjectivesPanelManager& chain() const { return *ObjectivesPanelManager::instance; }
    std::string panelText() const { return on<eng::Text>("Panel").text; }
    std::size_t count(const char* event) const { return world->service<eng::Timeline>().count(event); }
    // Frames until the chain has loaded (one per objective of the list, and a few more).
    void settle() { frames(12); }
};

} // namespace objectives_test
