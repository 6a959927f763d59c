// The mansion's front, where the boss comes back on foot from the parked van: beside either pillar
// of the door, pressed against the front wall, he walks to the door (the arrow points there) and is
// through it in a few seconds, in every town. A pillar that stood out of the wall made a pocket
// there that the boss ran into, held against the pillar's side for as long as he went for the door.
#include <gtest/gtest.h>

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

} // namespace

TEST(MansionDoorRun, FromBesideEitherPillarTheBossIsThroughTheDoorInAFewSeconds) {
    for (int level = 1; level <= 4; ++level)
        for (float side : {1.0f, -1.0f}) {
            SCOPED_TRACE("level " + std::to_string(level) + (side > 0 ? ", right" : ", left") + " of the door");
            ShippedGame game;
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
