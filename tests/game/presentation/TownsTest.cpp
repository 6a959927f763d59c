#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Time.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshSource.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/ContentStore.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/services/Storage.hpp"
#include "game/objectives/UpgradesManager.hpp"
#include "game/player/NavmeshPathDraw.hpp"
#include "game/player/PlayerController.hpp"
#include "game/presentation/LevelController.hpp"
#include "game/presentation/LevelManager.hpp"
#include "game/state/SaveData.hpp"
#include "tests/game/state/StateWorld.hpp"

namespace {

// The first scene as shipped, from a save at the level number of the parameter, a few steps in: the
// spawner has built that town and its navigation mesh is built by then.
class Town : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        SaveData save;
        save.saveName = "progress";
        save.playerSaveData.levelNo = save.playerSaveData.levelNoText = GetParam();
        state_test::writeBytes(dir.path() / "progress.save", save.toXml());
        world = std::make_unique<eng::World>(eng::WorldConfig{1, eng::Content::load(*eng::ContentStore::builtin())});
        world->service<eng::Storage>().setDataDir(dir.path());
        world->loadSceneNow("Main");
        for (int i = 0; i < 3; ++i) world->frame(eng::Time::kFixedStep);
        // The spawner builds the level under its own object.
        if (LevelManager::instance) level = LevelManager::instance->spawnedLevel();
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(level->name(), "Level" + std::to_string(GetParam()));
    }
    eng::GameObject& at(const std::string& path) const {
        eng::GameObject* o = level->find(path);
        if (!o) ADD_FAILURE() << "no object " << level->name() << "/" << path;
        return o ? *o : *level;
    }
    glm::vec3 pos(const std::string& path) const { return at(path).transform().position(); }
    // Is a world point inside the box collider on the object at `path`, seen from above?
    bool insideFootprint(const std::string& path, glm::vec3 p) const {
        const eng::GameObject& o = at(path);
        const auto* box = o.getComponent<eng::BoxCollider>();
        if (!box) {
            ADD_FAILURE() << "no box collider on " << level->name() << "/" << path;
            return false;
        }
        const glm::vec3 local = o.transform().inverseTransformPoint(p) - box->center();
        return std::abs(local.x) <= box->size().x / 2 && std::abs(local.z) <= box->size().z / 2;
    }
    static float flat(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

    state_test::TempDir dir;
    std::unique_ptr<eng::World> world;
    eng::GameObject* level = nullptr;
};

TEST_P(Town, TheBossStartsInsideTheMansionWithTheVanParkedAtTheDoor) {
    ASSERT_NE(PlayerController::instance, nullptr);
    ASSERT_NE(LevelController::instance, nullptr);
    EXPECT_TRUE(insideFootprint("Mansion/Interior", LevelController::instance->playerPos));
    EXPECT_TRUE(insideFootprint("Mansion/Interior", PlayerController::instance->transform().position()));
    EXPECT_GE(LevelController::instance->maxCrew, 1);
    EXPECT_GE(at("Mansion/GangPos").children().size(), 6u);

    // Homecoming resets the van when it stands more than 10 from the door.
    const glm::vec3 door = pos("Mansion/Door");
    EXPECT_LT(glm::distance(pos("Van"), door), 10.0f);
    EXPECT_LT(glm::distance(pos("Mansion/MansionPlacement/MansionParking"), door), 10.0f);

    // Exactly one object carries the van's tag, and it is the van.
    const auto vans = world->findObjectsWithTag("Van");
    ASSERT_EQ(vans.size(), 1u);
    EXPECT_EQ(vans[0], &at("Van"));
    // The crew gets out within a short walk of the van.
    for (const eng::GameObject* drop : at("Van/Drops").children())
        EXPECT_LT(flat(drop->transform().position(), pos("Van")), 4.0f) << drop->name();
    EXPECT_GE(at("Van/Drops").children().size(), std::size_t(LevelController::instance->maxCrew));
}

// The van is driven by a force along its forward axis of throttle × 30000000 × step time: its mass
// and drag must give a car's pace, and the ground must carry it level and straight out of the gate
// (it turns only when steered).
TEST_P(Town, TheVanRestsOnTheGroundAndFullThrottleGivesACarsPace) {
    auto* body = at("Van").getComponent<eng::Rigidbody>();
    ASSERT_NE(body, nullptr);
    for (int i = 0; i < 50; ++i) world->frame(eng::Time::kFixedStep);
    const glm::vec3 parked = pos("Van");
    EXPECT_NEAR(parked.y, 0, 0.05f);
    EXPECT_LT(glm::length(body->velocity()), 0.05f);

    for (int i = 0; i < 75; ++i) {
        body->addRelativeForce({0, 0, 30000000.0f * eng::Time::kFixedStep});
        world->frame(eng::Time::kFixedStep);
    }
    const glm::vec3 v = body->velocity();
    EXPECT_GT(v.z, 8.0f);
    EXPECT_LT(v.z, 25.0f);
    EXPECT_NEAR(pos("Van").y, 0, 0.05f);
    EXPECT_GT((at("Van").transform().rotation() * glm::vec3(0, 1, 0)).y, 0.99f);
    EXPECT_NEAR(pos("Van").x, parked.x, 0.3f) << "the van drifts off straight ahead";
}

// The automatic walks start in the door volume and go straight to their ends: once out of the
// volume they must stay out, or the door would flip the boss back.
TEST_P(Town, TheWalksFromTheDoorNeverComeBackThroughIt) {
    const glm::vec3 door = pos("Mansion/Door");
    for (const char* end : {"Mansion/Center", "Van/DoorPoint"}) {
        const glm::vec3 to = pos(end);
        bool left = false;
        for (float t = 0; t <= 1.0f; t += 0.01f) {
            const bool in = insideFootprint("Mansion/Door", glm::mix(door, to, t));
            if (!in) left = true;
            ASSERT_FALSE(left && in) << "the walk to " << end << " re-enters the door at t = " << t;
        }
        EXPECT_TRUE(left) << end << " lies inside the door volume";
    }
}

// Every place play leads to is on the mesh, and the mesh leads there from the mansion door and
// back: each site's bay and shop pad, the police station and its road points, the traffic loops;
// every rival and crew member stands where he can walk out.
TEST_P(Town, TheMeshLeadsFromTheMansionToEveryPlaceOfPlayAndBack) {
    const eng::NavMesh& nav = world->service<eng::NavMesh>();
    ASSERT_TRUE(nav.isBuilt());
    glm::vec3 door = pos("Mansion/Door");
    door.y = 0;
    std::vector<std::string> goals = {"PoliceStation/Station", "Mansion/MansionPlacement/MansionParking", "Mansion/Center"};
    const auto* sites = level->find("Sites");
    ASSERT_NE(sites, nullptr);
    EXPECT_GE(sites->children().size(), 3u);
    for (const eng::GameObject* site : sites->children()) {
        const std::string s = "Sites/" + site->name();
        goals.push_back(s + "/CarPlacement/CarParking");
        goals.push_back(s + "/ShopPlacement");
        for (const eng::GameObject* rival : at(s + "/Gang").children()) goals.push_back(s + "/Gang/" + rival->name());
    }
    for (const eng::GameObject* p : at("Traffic/Police Points").children()) goals.push_back("Traffic/Police Points/" + p->name());
    for (const char* loop : {"Traffic/Loop A", "Traffic/Loop B"})
        for (const eng::GameObject* p : at(loop).children()) goals.push_back(std::string(loop) + "/" + p->name());
    for (const eng::GameObject* c : at("Crew").children()) goals.push_back("Crew/" + c->name());
    EXPECT_GE(at("Traffic/Police Points").children().size(), 2 * sites->children().size());

    for (const std::string& goal : goals) {
        glm::vec3 p = pos(goal);
        p.y = 0;
        const auto onMesh = nav.nearestPoint(p, 0.5f);
        ASSERT_TRUE(onMesh) << goal << " is off the mesh";
        EXPECT_LT(flat(*onMesh, p), 0.1f) << goal << " lies at the mesh's edge";
        for (const auto& [from, to] : {std::pair{door, p}, std::pair{p, door}}) {
            const eng::NavMeshPath path = nav.calculatePath(from, to);
            EXPECT_EQ(path.status, eng::NavMeshPath::Status::Complete) << "no way between the mansion door and " << goal;
            ASSERT_FALSE(path.corners.empty()) << goal;
            EXPECT_LT(flat(path.corners.back(), to), 0.1f) << goal;
        }
    }
}

// The van's route line leads over ground the van can drive and turn on: from the van's place at the
// mansion to every site's bay and from every bay home, the line keeps most of half the van's length
// (5.2) from every obstacle of the mesh, but for its last few units into the bay or the yard.
TEST_P(Town, TheVansRouteLineKeepsRoomForTheVanFromEveryObstacle) {
    constexpr float kRoom = 2.2f, kEnds = 5.0f;
    const eng::NavMesh& nav = world->service<eng::NavMesh>();
    ASSERT_TRUE(nav.isBuilt());
    // Every obstacle's boxes, seen from above: four corners each.
    std::vector<std::array<glm::vec2, 4>> boxes;
    for (const eng::NavMeshSource* src : world->findObjectsOfType<eng::NavMeshSource>()) {
        if (src->walkable) continue;
        for (const eng::BoxCollider* box : src->gameObject().getComponents<eng::BoxCollider>()) {
            if (box->isTrigger()) continue;
            std::array<glm::vec2, 4> corners;
            for (int k = 0; k < 4; ++k) {
                const glm::vec3 sign(k == 1 || k == 2 ? 0.5f : -0.5f, 0, k >= 2 ? 0.5f : -0.5f);
                const glm::vec3 c = box->transform().transformPoint(box->center() + sign * box->size());
                corners[std::size_t(k)] = {c.x, c.z};
            }
            boxes.push_back(corners);
        }
    }
    auto clearance = [&](glm::vec2 p) {
        float best = INFINITY;
        for (const auto& q : boxes) {
            bool inside = true;
            for (std::size_t k = 0; k < 4; ++k) {
                const glm::vec2 a = q[k], b = q[(k + 1) % 4];
                const float t = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
                best = std::min(best, glm::distance(p, a + t * (b - a)));
                const glm::vec2 e = b - a, c = q[(k + 2) % 4] - a, d = p - a;
                if ((e.x * c.y - e.y * c.x) * (e.x * d.y - e.y * d.x) < 0) inside = false;   // p and the box on either side
            }
            if (inside) return 0.0f;
        }
        return best;
    };
    ASSERT_TRUE(at("Van").getComponent<NavmeshPathDraw>()->forVehicle);
    const glm::vec3 home = pos("Mansion/MansionPlacement/MansionParking");
    for (const eng::GameObject* site : level->find("Sites")->children()) {
        const glm::vec3 bay = pos("Sites/" + site->name() + "/CarPlacement/CarParking");
        for (const auto& [from, to] : {std::pair{pos("Van"), bay}, std::pair{bay, home}}) {
            const eng::NavMeshPath path = nav.calculatePath(from, to, eng::NavPathFor::WideVehicle);
            ASSERT_EQ(path.status, eng::NavMeshPath::Status::Complete) << site->name();
            for (std::size_t i = 0; i + 1 < path.corners.size(); ++i) {
                const glm::vec2 a(path.corners[i].x, path.corners[i].z), b(path.corners[i + 1].x, path.corners[i + 1].z);
                for (float d = 0; d <= glm::distance(a, b); d += 0.25f) {
                    const glm::vec2 p = a + (b - a) * (d / std::max(glm::distance(a, b), 1e-4f));
                    if (glm::distance(p, glm::vec2(from.x, from.z)) < kEnds || glm::distance(p, glm::vec2(to.x, to.z)) < kEnds) continue;
                    ASSERT_GE(clearance(p), kRoom) << "the line to " << (to == bay ? site->name() : "the mansion") << " from "
                                                      << (to == bay ? "the mansion" : site->name()) << " squeezes past an obstacle at "
                                                      << p.x << ", " << p.y;
                }
            }
        }
    }
}

// The HUD's level bar reads the boss's progress in this town: empty where he starts, full at the
// gang boss's shop, whatever stretch of z the town covers.
TEST_P(Town, TheLevelBarFillsFromTheMansionToTheGangBoss) {
    ASSERT_NE(PlayerController::instance, nullptr);
    const eng::GameObject* hud = world->findObject("HUD");
    ASSERT_NE(hud, nullptr);
    const eng::GameObject* barObject = hud->find("Layouts/Group/LevelBar");
    ASSERT_NE(barObject, nullptr);
    const auto* bar = barObject->getComponent<eng::Slider>();
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->normalizedValue(), 0, 0.02f) << "at the start";

    const auto& sites = at("Sites").children();
    ASSERT_FALSE(sites.empty());
    const std::string last = "Sites/" + sites.back()->name();
    PlayerController::instance->transform().setPosition(pos(last));
    world->frame(eng::Time::kFixedStep);
    EXPECT_GT(bar->normalizedValue(), 0.97f) << "at the gang boss's shop";
    // Halfway along the bar's stretch it reads half.
    PlayerController::instance->transform().setPosition((LevelController::instance->playerPos + pos(last)) / 2.0f);
    world->frame(eng::Time::kFixedStep);
    EXPECT_NEAR(bar->normalizedValue(), 0.5f, 0.03f);
}

// Every town sells each upgrade in levels, dearer than the town before at every level both sell,
// with a hire for every crew size below the town's maximum and at least one level of gun and van
// more than the town before: the levels bought carry over, so each town still has one to offer.
TEST(Towns, EachTownSellsItsUpgradesDearerThanTheOneBefore) {
    const auto content = eng::Content::load(*eng::ContentStore::builtin());
    eng::World world({1, content});
    struct Prices {
        std::vector<int> crew, weapon, van;
    };
    std::vector<Prices> towns;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("Level" + std::to_string(n));
        const eng::Template* t = content->findTemplate("Level" + std::to_string(n));
        ASSERT_NE(t, nullptr);
        eng::GameObject* town = world.instantiate(*t);
        const eng::GameObject* upgrades = town->find("Mansion/Upgrades");
        ASSERT_NE(upgrades, nullptr);
        const auto* shop = upgrades->getComponent<UpgradesManager>();
        const auto* level = town->getComponent<LevelController>();
        ASSERT_TRUE(shop && level);
        Prices p;
        for (const auto& r : shop->crews) p.crew.push_back(r.Price);
        for (const auto& r : shop->Weapon) p.weapon.push_back(r.Price);
        for (const auto& r : shop->van) p.van.push_back(r.Price);
        EXPECT_GE(int(p.crew.size()), level->maxCrew - 1);
        towns.push_back(p);
    }
    for (std::size_t n = 1; n < towns.size(); ++n) {
        SCOPED_TRACE("Level" + std::to_string(n + 1));
        const Prices &before = towns[n - 1], &now = towns[n];
        EXPECT_GT(now.weapon.size(), before.weapon.size());
        EXPECT_GT(now.van.size(), before.van.size());
        for (const auto& [a, b] : {std::pair{&before.crew, &now.crew}, {&before.weapon, &now.weapon}, {&before.van, &now.van}})
            for (std::size_t i = 0; i < a->size() && i < b->size(); ++i) EXPECT_GT((*b)[i], (*a)[i]) << "row " << i + 1;
    }
}

// The shipped themes are day, dusk and night, and a player tells them apart at a glance: every two
// differ clearly in the sky, the horizon and the fog, and the light falls from day through dusk to
// night.
TEST_P(Town, TheThemesAreDayDuskAndNightClearlyApart) {
    const std::vector<LevelTheme>& themes = LevelManager::instance->levelTheme;
    ASSERT_EQ(themes.size(), 3u);
    EXPECT_EQ(themes[0].themeName, "Day");
    EXPECT_EQ(themes[1].themeName, "Dusk");
    EXPECT_EQ(themes[2].themeName, "Night");
    auto rgb = [](const eng::Color& c) { return glm::vec3(c.r, c.g, c.b); };
    auto brightness = [&](const eng::Color& c) { return glm::dot(rgb(c), glm::vec3(0.2126f, 0.7152f, 0.0722f)); };
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t b = a + 1; b < 3; ++b) {
            SCOPED_TRACE(themes[a].themeName + " and " + themes[b].themeName);
            EXPECT_GT(glm::distance(rgb(themes[a].skyboxMaterial.skyColor), rgb(themes[b].skyboxMaterial.skyColor)), 0.25f);
            EXPECT_GT(glm::distance(rgb(themes[a].skyboxMaterial.horizonColor), rgb(themes[b].skyboxMaterial.horizonColor)), 0.25f);
            EXPECT_GT(glm::distance(rgb(themes[a].fogColor), rgb(themes[b].fogColor)), 0.25f);
            EXPECT_GT(brightness(themes[a].skyboxMaterial.ambientColor) + brightness(themes[a].skyboxMaterial.sunColor),
                      brightness(themes[b].skyboxMaterial.ambientColor) + brightness(themes[b].skyboxMaterial.sunColor));
        }
}

INSTANTIATE_TEST_SUITE_P(Towns, Town, ::testing::Values(1, 2, 3, 4), [](const auto& info) { return "Level" + std::to_string(info.param); });

} // namespace
