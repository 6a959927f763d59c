// The mansion's front, where the boss comes back on foot from the parked van: beside either pillar
// of the door, pressed against the front wall, he walks to the door (the arrow points there) and is
// through it in a few seconds, in every town. A pillar that stood out of the wall made a pocket
// there that the boss ran into, held against the pillar's side for as long as he went for the door.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/services/Timeline.hpp"
#include "game/player/PlayerController.hpp"
#include "game/state/SaveData.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

eng::GameObject* mansionDoor(eng::World& world) {
    eng::GameObject* door = nullptr;
    std::function<void(eng::GameObject*)> look = [&](eng::GameObject* o) {
        if (o->name() == "Door" && o->parent() && o->parent()->name() == "Mansion") door = o;
        for (eng::GameObject* c : o->children()) look(c);
    };
    for (eng::GameObject* r : world.roots()) look(r);
    return door;
}

// The level data with the pillars as they stood: half a metre out of the front wall.
std::string contentWithPocketsBesideTheDoor(const std::filesystem::path& dir) {
    const auto content = dir / "content";
    std::filesystem::copy(GETAWAY_SOURCE_DIR "/content", content, std::filesystem::copy_options::recursive);
    std::string mansion = state_test::readBytes(content / "templates/Mansion.json");
    auto replace = [&](const std::string& from, const std::string& to) {
        for (std::size_t at = mansion.find(from); at != std::string::npos; at = mansion.find(from, at + to.size()))
            mansion.replace(at, from.size(), to);
    };
    replace("2.35, 0, 7.3]", "2.35, 0, 7.5]");
    replace("[0.7, 3.4, 0.8]", "[0.7, 3.4, 1.2]");
    state_test::writeBytes(content / "templates/Mansion.json", mansion);
    return content.string();
}

// From the stall's spot, in every town: through the door within a few seconds.
void expectThroughTheDoorFromBesideThePillars(const std::string& contentDir) {
    for (int level = 1; level <= 4; ++level)
        for (float side : {1.0f, -1.0f}) {
            SCOPED_TRACE("level " + std::to_string(level) + (side > 0 ? ", right" : ", left") + " of the door");
            ShippedGame game;
            game.options().contentDir = contentDir;
            SaveData start;
            start.saveName = "progress";
            start.playerSaveData.levelNo = start.playerSaveData.levelNoText = start.playerSaveData.specialLevel = level;
            state_test::writeBytes(game.dataDir() / "progress.save", start.toXml());
            game.options().autopilot = true;
            ASSERT_TRUE(game.start()) << game.error();
            game.runUntil(0.5);
            eng::GameObject* door = mansionDoor(game.session().world());
            ASSERT_TRUE(door);
            PlayerController* boss = PlayerController::instance;
            // Where the autopilot stood for 22 s: against the front wall, a step to the side of the
            // doorway, the door's trigger a boss's width away.
            const glm::vec3 at = door->transform().position();
            boss->transform().setPosition({at.x + side * 3.05f, 0, at.z + 0.76f});
            const auto& timeline = game.session().world().service<eng::Timeline>();
            for (double t = 0.5; t < 5 && timeline.count("left mansion") == 0; t += 0.1) {
                boss->arrowTarget.reset(&door->transform());   // as when the van has parked at home
                game.runUntil(t + 0.1);
            }
            EXPECT_EQ(timeline.count("left mansion"), 1u);
        }
}

} // namespace

TEST(MansionDoorRun, FromBesideEitherPillarTheBossIsThroughTheDoorInAFewSeconds) {
    expectThroughTheDoorFromBesideThePillars("");
}

// Level data with such a pocket (a town from --content, say): the autopilot steps out of it onto
// the mesh before it makes for the door, instead of pressing on into the pillar's side.
TEST(MansionDoorRun, TheAutopilotStepsOutOfAPocketBesideAPillar) {
    state_test::TempDir dir;
    expectThroughTheDoorFromBesideThePillars(contentWithPocketsBesideTheDoor(dir.path()));
}
