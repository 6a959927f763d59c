// The boss run hard at the walls: full stick at run speed into every wall of the mansion and every
// building of the first town, head on and at a slant, from every side of each; his centre never
// ends up inside a wall. A player who got in could only turn on the spot until RESTART.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/input/Input.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "game/player/DoorController.hpp"
#include "game/player/PlayerController.hpp"
#include "game/state/SaveData.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

constexpr float kBossRadius = 0.35f;
constexpr float kBossHeight = 1.8f;

// A solid, static box's ground plan: its centre, unit axes and half extents on the ground.
struct Footprint {
    glm::vec2 centre, axisX, axisZ, half;
    std::string name;
    bool contains(glm::vec2 p, float grownBy = 0) const {
        const glm::vec2 d = p - centre;
        return std::abs(glm::dot(d, axisX)) < half.x + grownBy && std::abs(glm::dot(d, axisZ)) < half.y + grownBy;
    }
    float reach(glm::vec2 dir) const { return std::abs(glm::dot(dir, axisX)) * half.x + std::abs(glm::dot(dir, axisZ)) * half.y; }
};

// Every static solid box the boss's capsule is tall enough to meet: walls, pillars, buildings, fences.
std::vector<Footprint> wallFootprints(const eng::World& world) {
    std::vector<Footprint> walls;
    for (eng::BoxCollider* box : world.findObjectsOfType<eng::BoxCollider>()) {
        if (!box->enabled() || box->isTrigger() || box->attachedRigidbody()) continue;
        const eng::Transform& t = box->transform();
        const glm::vec3 scale = glm::abs(t.lossyScale());
        const glm::vec3 size = glm::abs(box->size()) * scale;
        const glm::vec3 centre = t.position() + t.rotation() * (box->center() * t.lossyScale());
        if (centre.y + size.y / 2 < 0.2f || centre.y - size.y / 2 > kBossHeight - 0.2f) continue;   // floors, awnings
        const glm::vec3 x = t.rotation() * glm::vec3(1, 0, 0), z = t.rotation() * glm::vec3(0, 0, 1);
        if (std::abs(x.y) > 0.01f || std::abs(z.y) > 0.01f) continue;   // only upright boxes stand as walls
        walls.push_back({{centre.x, centre.z}, glm::normalize(glm::vec2(x.x, x.z)), glm::normalize(glm::vec2(z.x, z.z)),
                         {size.x / 2, size.z / 2}, box->gameObject().name()});
    }
    return walls;
}

const Footprint* wallAt(const std::vector<Footprint>& walls, glm::vec2 p, float grownBy = 0) {
    for (const Footprint& w : walls)
        if (w.contains(p, grownBy)) return &w;
    return nullptr;
}

void startTown(ShippedGame& game, int level) {
    SaveData start;
    start.saveName = "progress";
    start.playerSaveData.levelNo = start.playerSaveData.levelNoText = start.playerSaveData.specialLevel = level;
    state_test::writeBytes(game.dataDir() / "progress.save", start.toXml());
    ASSERT_TRUE(game.start()) << game.error();
    game.runUntil(0.5);
}

// Runs the boss from `from` with the stick held at `stick` for `seconds`; the first wall his centre
// was found in, or null.
const Footprint* runAt(ShippedGame& game, const std::vector<Footprint>& walls, glm::vec2 from, glm::vec2 stick, double seconds) {
    PlayerController& boss = *PlayerController::instance;
    boss.transform().setPosition({from.x, 0, from.y});
    boss.Rb->setVelocity({0, 0, 0});
    eng::Input& input = game.session().world().service<eng::Input>();
    const double end = game.session().world().time().unscaledTime + seconds;
    const Footprint* inside = nullptr;
    while (!inside && game.session().world().time().unscaledTime < end) {
        input.publish("<Gamepad>/leftStick", stick);
        game.runUntil(game.session().world().time().unscaledTime + 1.0 / 60);
        const glm::vec3 p = boss.transform().position();
        inside = wallAt(walls, {p.x, p.z});
    }
    input.publish("<Gamepad>/leftStick", {0, 0});
    return inside;
}

TEST(WallPushRun, FullStickAtRunSpeedIntoAnyWallNeverLeavesTheBossInsideIt) {
    // Degrees off the wall's normal. The sweep is a few hundred runs in a whole town: the
    // address-sanitizer build, some fifteen times slower, pushes head-on only, and the release
    // build every slant.
#ifdef __SANITIZE_ADDRESS__
    const std::vector<float> slants{0};
#else
    const std::vector<float> slants{0, 45, -45};
#endif
    {
        ShippedGame game;
        startTown(game, 1);
        eng::World& world = game.session().world();
        // The walls alone: the door would hand the boss to the van's walk, and the stick is what is tried here.
        for (DoorController* door : world.findObjectsOfType<DoorController>()) door->gameObject().setActive(false);
        PlayerController& boss = *PlayerController::instance;
        boss.cantFight = true;
        boss.RunningSpeed *= 1.5f;   // the outdoor run, the fastest he goes
        const std::vector<Footprint> walls = wallFootprints(world);
        ASSERT_GT(walls.size(), 20u);
        int tried = 0, wedged = 0;
        std::ostringstream failures;   // the first few, enough to see where
        for (const Footprint& wall : walls)
            for (const glm::vec2 normal : {wall.axisX, -wall.axisX, wall.axisZ, -wall.axisZ})
                for (float slant : slants) {
                    const float a = glm::radians(slant);
                    const glm::vec2 in = -normal;
                    const glm::vec2 dir{in.x * std::cos(a) - in.y * std::sin(a), in.x * std::sin(a) + in.y * std::cos(a)};
                    // A short run-up to the face (he is at full speed in a step), aimed at the middle of it.
                    const glm::vec2 from = wall.centre - dir * (wall.reach(dir) + kBossRadius + 0.6f);
                    if (wallAt(walls, from, kBossRadius + 0.05f)) continue;   // no room to stand there
                    ++tried;
                    const Footprint* inside = runAt(game, walls, from, dir, 0.3);
                    if (inside && ++wedged <= 5)
                        failures << "into " << wall.name << " at " << slant << " degrees from (" << from.x << ", " << from.y
                                 << "): inside " << inside->name << "\n";
                }
        EXPECT_GT(tried, 40);
        EXPECT_EQ(wedged, 0) << "of " << tried << " runs, for example:\n" << failures.str();
    }
}

// A new player's first minute that once left the boss wedged in the front wall beside the door's
// right pillar: full-stick drags from the lower middle of a 360x640 screen to the ring's edge, up,
// right, up, up-left twice, down, up-right, up-left. At no frame is his centre inside a wall.
TEST(WallPushRun, TheFirstMinuteDragsThatOnceWedgedTheBossLeaveHimFree) {
    struct Drag { float x, y, seconds; };
    const float d = 0.7071f;
    const Drag drags[] = {{0, -1, 1}, {1, 0, 0.8f}, {0, -1, 1.2f}, {-d, -d, 1.5f}, {-d, -d, 1.5f}, {0, 1, 1}, {d, -d, 1.5f}, {-d, -d, 2}};
    std::string script;
    auto line = [&](double t, const char* phase, float x, float y) {
        script += nlohmann::json{{"t", t}, {"finger", 0}, {"phase", phase}, {"x", x}, {"y", y}}.dump() + "\n";
    };
    double t = 0.5;
    for (const Drag& drag : drags) {
        const float range = 100;   // the stick's range on this screen: the ring's edge
        line(t, "down", 180, 500);
        for (int k = 1; k <= 4; ++k) line(t + 0.02 * k, "move", 180 + drag.x * range * k / 4, 500 + drag.y * range * k / 4);
        line(t + drag.seconds, "up", 180 + drag.x * range, 500 + drag.y * range);
        t += drag.seconds + 0.1;
    }
    ShippedGame game;
    game.options().screenWidth = 360;
    game.options().screenHeight = 640;
    game.setScript(script);
    ASSERT_TRUE(game.start()) << game.error();
    game.runUntil(0.3);
    const std::vector<Footprint> walls = wallFootprints(game.session().world());
    const PlayerController& boss = *PlayerController::instance;
    bool ran = false;
    for (double at = 0.3; at < t + 1; at += 1.0 / 60) {
        game.runUntil(at);
        const glm::vec3 p = boss.transform().position();
        const Footprint* inside = wallAt(walls, {p.x, p.z});
        ASSERT_FALSE(inside) << "at " << at << " s inside " << inside->name << " at " << p.x << ", " << p.z;
        ran = ran || glm::length(boss.Rb->velocity()) > boss.RunningSpeed - 0.1f;
    }
    EXPECT_TRUE(ran) << "the drags reached the ring's edge";
}

// Out of the door to the parked van on the walk the game does for him: from anywhere inside the
// front wall, also where the straight line to the van runs through the wall, he goes round by the
// doorway, never through a wall, and boards.
TEST(WallPushRun, TheWalkOutToTheVanGoesRoundTheFrontWallAndBoards) {
    ShippedGame game;
    startTown(game, 1);
    eng::World& world = game.session().world();
    DoorController* door = world.findObjectOfType<DoorController>();
    ASSERT_TRUE(door);
    const glm::vec3 doorway = door->transform().position();
    door->gameObject().setActive(false);   // the walk is started by hand below, once a spot
    const std::vector<Footprint> walls = wallFootprints(world);
    for (float across : {-1.6f, 0.0f, 1.6f, 3.2f, 4.5f, 7.0f}) {
        SCOPED_TRACE("from " + std::to_string(across) + " across the doorway");
        ShippedGame fresh;
        startTown(fresh, 1);
        eng::World& w = fresh.session().world();
        w.findObjectOfType<DoorController>()->gameObject().setActive(false);
        PlayerController& b = *PlayerController::instance;
        b.transform().setPosition({doorway.x + across, 0, doorway.z - 0.7f});
        fresh.runUntil(0.6);
        b.SetOutMansion();
        const Footprint* inside = nullptr;
        for (double t = 0.6; t < 8 && b.onFoot && !inside; t += 1.0 / 60) {
            fresh.runUntil(t);
            const glm::vec3 p = b.transform().position();
            inside = wallAt(walls, {p.x, p.z});
        }
        EXPECT_FALSE(inside) << "inside " << inside->name;
        EXPECT_FALSE(b.onFoot) << "still walking at " << b.transform().position().x << ", " << b.transform().position().z;
    }
}

} // namespace
