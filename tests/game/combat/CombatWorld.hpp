/*
 * Turns a test's Layout into a scene written as JSON and runs it frame by frame. arena() builds
 * the objects, with unitObject() making each rival and crew member, and they find one another by
 * path, so a name and the refs to it must change together. CombatWorld loads that text into a
 * fresh world with a save folder of its own, then hands out the live units and managers for a test
 * to act on. CrewWorld takes arena()'s objects too and edits them before loading.
 */
#pragma once
// A small fight for the tests of game/combat: GameManager and SaveManager, a HUD with its health
// panel and the two end panels (and, if asked, the player canvas with its popup), a camera, the
// boss (health 100, his own weapon), one robbery site whose gang group stands where the layout
// says, the crew group with its roster and the level's AI_Manager. Units have no looks and no navigation agent: their weapon and animator are on their
// own object. Frames are 1/60 s.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/Animator.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/ui/UiSpace.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/Analytics.hpp"
#include "engine/services/Storage.hpp"
#include "engine/services/Timeline.hpp"
#include "game/combat/AI_Manager.hpp"
#include "game/combat/CrewManager.hpp"
#include "game/combat/GG_Manager.hpp"
#include "game/combat/GM_AI.hpp"
#include "game/combat/GM_Controller.hpp"
#include "game/combat/HealthBar.hpp"
#include "game/combat/WeaponController.hpp"
#include "game/objectives/ObjectiveManager.hpp"
#include "game/objectives/Placement.hpp"
#include "game/player/PlayerCanvas.hpp"
#include "game/player/PlayerController.hpp"
#include "game/presentation/MainCanvas.hpp"
#include "tests/game/player/PlayerControllerWorld.hpp"
#include "tests/game/state/StateWorld.hpp"

namespace combat_test {

// Reads from the game's own content folder, so the tests run on the shipped templates and not on
// copies. The name has neither folder nor extension: HealthBar is read from
// /content/templates/HealthBar.json under GETAWAY_SOURCE_DIR, which the build must define.
inline std::string shippedTemplate(const std::string& name) {
    return state_test::readBytes(std::string(GETAWAY_SOURCE_DIR) + "/content/templates/" + name + ".json");
}

struct Member {
    // Site, Gang and Crew have no transform of their own here, so this is also where the unit
    // stands in the world.
    glm::vec3 position{0};
    // Decides whom an alert reaches: a shot rival who is no guard rouses the others who are none,
    // and the guards stay idle.
    bool guard = false;
    nlohmann::json fields = nlohmann::json::object();   // merged over the GM_Controller's fields
    nlohmann::json children = nlohmann::json::array();
};

struct Layout {
    std::vector<Member> rivals;
    std::vector<Member> crew;         // the roster in hiring order; the save's crew count are active
    float bossRange = 17.5f;
    // Given to the gang's GG_Manager, not to each unit, so the whole gang shares them. With 40
    // health, a hit of 39.5 leaves a rival alive and a hit of 40 kills him.
    float rivalHealth = 40, rivalDamage = 2;
    float crewHealth = 100, crewDamage = 3;
    // JSON text of an object, not a path. To hire one crew member, give activeSave holding
    // playerSaveData with CurrentCrewNumber 1.
    std::string saveFields = "{}";
    std::string gameFields = "{}";
    bool playerCanvas = false;        // the HUD's player canvas with the shipped gang-wiped popup
    bool bossSite = false;            // the site is the gang boss's: beating its gang opens no shop
};

// The path must be the one the object will have in the finished scene, as the unit's components
// refer to their own object by it. Keep GM_Controller first and GM_AI second: CrewWorld reaches
// GM_AI as components[1] to give it an agent and another animator.
inline nlohmann::json unitObject(const std::string& name, const std::string& path, const Member& m, const std::string& group,
                                 bool team) {
    nlohmann::json gm = {{"AIcontroller", {{"ref", path}}}, {"weaponController", {{"ref", path}}},
                         {"healthBarPrefab", {{"template", "HealthBar"}}}, {"guard", m.guard}};
    // Merged last, so a test's value wins over the defaults above, guard included. Objects merge
    // key by key, an array replaces the old one whole, and a null removes the key.
    gm.merge_patch(m.fields);
    nlohmann::json o = {
        {"name", name},
        {"transform", {{"position", {m.position.x, m.position.y, m.position.z}}}},
        {"components",
         {{{"type", "GM_Controller"}, {"fields", gm}},
          {{"type", "GM_AI"}, {"fields", {{"animator", {{"ref", path}}}, {"gangGroupManager", {{"ref", group}}}, {"TeamPlayer", team}}}},
          {{"type", "WeaponController"}},
          {{"type", "Animator"}},
          {{"type", "CapsuleCollider"}, {"fields", {{"center", {0, 0.9, 0}}, {"radius", 0.35}, {"height", 1.8}}}}}},
    };
    if (!m.children.empty()) o["children"] = m.children;
    return o;
}

inline nlohmann::json arena(const Layout& l) {
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back({{"name", "HUD"},
                       {"components",
                        {{{"type", "RectTransform"}},
                         {{"type", "Canvas"}},
                         {{"type", "MainCanvas"},
                          {"fields", {{"healthPanel", {{"ref", "HUD/Health"}}}, {"winningPanel", {{"ref", "HUD/Winning"}}},
                                      {"losingPanel", {{"ref", "HUD/Losing"}}}}}}}},
                       {"children",
                        {{{"name", "Health"}, {"components", {{{"type", "RectTransform"}, {"fields", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}}}}}},
                         {{"name", "Winning"}, {"active", false}},
                         {{"name", "Losing"}, {"active", false}}}}});
    // objects[0] is the HUD only because it was pushed first; keep it at the front.
    if (l.playerCanvas)
        objects[0]["children"].push_back({{"name", "PlayerCanvas"},
                                          {"components", {{{"type", "RectTransform"}},
                                                          {{"type", "PlayerCanvas"}, {"fields", {{"DeadEnemiesPopup", {{"template", "BonusPopup"}}}}}}}}});
    objects.push_back({{"name", "Camera"}, {"tag", "MainCamera"},
                       {"transform", {{"position", {0, 16, -12}}, {"rotation", {50, 0, 0}}}},
                       {"components", {{{"type", "Camera"}}}}});

    // weaponAim refers to a child that bossObject() is not asked for, so the next line adds it
    // under that name.
    nlohmann::json boss = boss_test::bossObject({{"weaponAim", {{"ref", "Boss/Aim"}}}});
    boss["children"].push_back({{"name", "Aim"}});
    boss["components"].push_back({{"type", "GM_Controller"},
                                  {"fields", {{"isPlayer", true}, {"weaponController", {{"ref", "Boss"}}}, {"health", 100},
                                              {"healthBarPrefab", {{"template", "HealthBar"}}}}}});
    boss["components"].push_back({{"type", "WeaponController"}, {"fields", {{"weaponRange", l.bossRange}, {"bulletMuzzle", {{"ref", "Boss"}}}}}});
    boss["components"].push_back({{"type", "ParticleEffect"}, {"fields", {{"playOnAwake", false}}}});
    // push_back copies, so whatever the boss needs must be added before this. The same holds for
    // the gang, which is copied into the site's children below.
    objects.push_back(boss);

    nlohmann::json gang = {{"name", "Gang"},
                           {"components", {{{"type", "GG_Manager"}, {"fields", {{"weaponDamage", l.rivalDamage}, {"MembersHealth", l.rivalHealth}}}}}},
                           {"children", nlohmann::json::array()}};
    for (std::size_t i = 0; i < l.rivals.size(); ++i) {
        // Names count from 1, so l.rivals[0] is "Rival 1" and rival(1) finds him.
        const std::string name = "Rival " + std::to_string(i + 1);
        gang["children"].push_back(unitObject(name, "Site/Gang/" + name, l.rivals[i], "Site/Gang", false));
    }
    objects.push_back({{"name", "Site"},
                       {"components", {{{"type", "ObjectiveManager"}, {"fields", {{"gG_Manager", {{"ref", "Site/Gang"}}},
                                                                                   {"ShopePlacement", {{"ref", "Site/Shop"}}},
                                                                                   {"CarPlacement", {{"ref", "Site/Car"}}},
                                                                                   {"bossObjective", l.bossSite}}}}}},
                       {"children", {gang, {{"name", "Shop"}, {"components", {{{"type", "Placement"}}}}}, {{"name", "Car"}, {"components", {{{"type", "Placement"}}}}}}}});

    nlohmann::json crew = {{"name", "Crew"}, {"children", nlohmann::json::array()}};
    // Filled in the same loop as the children, which keeps hiring order equal to l.crew. With no
    // crew it stays an empty array, not null.
    nlohmann::json roster = nlohmann::json::array();
    for (std::size_t i = 0; i < l.crew.size(); ++i) {
        const std::string name = "Crew " + std::to_string(i + 1);
        nlohmann::json o = unitObject(name, "Crew/" + name, l.crew[i], "Crew", true);
        // Everyone starts switched off, so only those the saved count hires become active.
        o["active"] = false;
        crew["children"].push_back(o);
        roster.push_back({{"ref", "Crew/" + name}});
    }
    crew["components"] = {{{"type", "GG_Manager"}, {"fields", {{"weaponDamage", l.crewDamage}, {"MembersHealth", l.crewHealth}}}},
                          {{"type", "CrewManager"}, {"fields", {{"playerGang", {{"ref", "Crew"}}}, {"AllPlayerCrew", roster}}}}};
    objects.push_back(crew);
    // The extra braces make a list holding one ref; without them the field would be a single ref.
    objects.push_back({{"name", "AI"}, {"components", {{{"type", "AI_Manager"}, {"fields", {{"AllObjectives", {{{"ref", "Site"}}}}}}}}}});
    return objects;
}

struct CombatWorld {
    // Declared before the world and so destroyed after it: the save folder outlasts the world that
    // writes there.
    state_test::TempDir dir;
    std::unique_ptr<eng::World> world;
    std::vector<eng::AnalyticsEvent> events;

    explicit CombatWorld(const Layout& layout, bool open = true) {
        const std::string scene = state_test::stateScene(layout.gameFields, layout.saveFields, arena(layout).dump());
        auto content = eng::Content::fromFiles({{"project.json", R"({"tags": ["Untagged", "MainCamera"]})"},
                                                {"scenes/Fight.json", scene},
                                                {"templates/HealthBar.json", shippedTemplate("HealthBar")},
                                                {"templates/BonusPopup.json", shippedTemplate("BonusPopup")}});
        world = std::make_unique<eng::World>(eng::WorldConfig{1, content});
        // Storage and the analytics sink are set before the scene loads, so saves and events from
        // loading already land here. The sink keeps this, so a CombatWorld must stay where it was
        // built.
        world->service<eng::Storage>().setDataDir(dir.path());
        world->service<eng::Analytics>().setSink([this](const eng::AnalyticsEvent& e) { events.push_back(e); });
        world->loadSceneNow("Fight");
        frames(1);
        // With open false the two flags stay as the scene and its first frame left them.
        if (open) {
            gm().hasLoadedLevel = true;
            gm().gameInputEnabled = true;
        }
    }

    void frames(int n = 1) {
        // Fixed steps make times countable: 5 s is 300 frames, and a half-second healing step is
        // 30.
        for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
    }
    // The instances are static and not tied to this world, so keep one world alive at a time and
    // use these only once the scene has loaded.
    GameManager& gm() const { return *GameManager::instance; }
    SaveManager& sm() const { return *SaveManager::instance; }
    PlayerController& boss() const { return *PlayerController::instance; }
    GM_Controller& bossUnit() const { return *boss().controller; }
    AI_Manager& ai() const { return *AI_Manager::instance; }
    GG_Manager& gang() const { return *world->findObject("Site")->find("Gang")->getComponent<GG_Manager>(); }
    GG_Manager& crewGroup() const { return *CrewManager::instance->playerGang; }
    // Looked up by name at each call, so rival(2) stays the same unit after Rival 1 is gone. Don't
    // call it for a rival already removed, 5 s after his death, as the result is used unchecked.
    GM_Controller& rival(int n) const { return unitAt("Site/Gang/Rival " + std::to_string(n)); }
    GM_Controller& crew(int n) const { return unitAt("Crew/Crew " + std::to_string(n)); }
    GM_Controller& unitAt(const std::string& path) const {
        // Splits at the first slash: "Site/Gang/Rival 2" gives the root "Site" and "Gang/Rival 2"
        // to find below it. The path must therefore name something under a root.
        const auto slash = path.find('/');
        eng::GameObject* root = nullptr;
        for (eng::GameObject* r : world->roots())
            if (r->name() == path.substr(0, slash)) root = r;
        return *root->find(path.substr(slash + 1))->getComponent<GM_Controller>();
    }
    eng::Timeline& timeline() const { return world->service<eng::Timeline>(); }
    bool logged(const std::string& text) const { return world->log().contains(text); }
};

} // namespace combat_test
