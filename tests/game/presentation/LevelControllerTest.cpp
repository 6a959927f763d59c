#include <gtest/gtest.h>

#include "game/presentation/LevelController.hpp"
#include "tests/game/player/PlayerControllerWorld.hpp"

using boss_test::BossWorld;
using boss_test::bossObject;
using boss_test::rigObject;

namespace {

// The level object starts inactive: until its controller's start hook has run the stick neither moves
// the boss nor starts the level. Once it runs, the boss stands at playerPos with input on and the
// level loaded, and his first move starts the level.
TEST(LevelController, OpensTheLevelAtItsStart) {
    nlohmann::json level = {{"name", "Level"}, {"active", false},
                            {"components", {{{"type", "LevelController"}, {"fields", {{"playerPos", {3, 0, -2}}, {"maxCrew", 4}}}}}}};
    BossWorld w(nlohmann::json::array({bossObject(), level}), false, R"({"gameInputEnabled": false})");
    w.stick(0, 1);
    w.steps(20);
    EXPECT_NEAR(glm::length(w.boss().transform().position()), 0, 1e-5);
    EXPECT_FALSE(w.gm().hasStarted);
    EXPECT_FALSE(w.gm().hasLoadedLevel);
    EXPECT_FALSE(w.gm().gameInputEnabled);

    w.stick(0, 0);
    for (eng::GameObject* root : w.world().roots())
        if (root->name() == "Level") root->setActive(true);
    w.steps();
    ASSERT_NE(LevelController::instance, nullptr);
    EXPECT_EQ(LevelController::instance->maxCrew, 4);
    EXPECT_NEAR(glm::distance(w.boss().transform().position(), glm::vec3(3, 0, -2)), 0, 1e-4);
    EXPECT_TRUE(w.gm().gameInputEnabled);
    EXPECT_TRUE(w.gm().hasLoadedLevel);
    EXPECT_FALSE(w.gm().hasStarted);

    w.stick(0, 1);
    w.steps(10);
    EXPECT_TRUE(w.gm().hasStarted);
    EXPECT_GT(w.boss().transform().position().z, -2 + 0.5f);
}

// The scene's rig stands where the scene put it; the level puts it on the boss with him, so that a
// town opens on its boss instead of a camera gliding over. A rig that does not follow stays.
TEST(LevelController, PutsTheFollowingRigOnTheBoss) {
    for (bool following : {true, false}) {
        SCOPED_TRACE(following);
        nlohmann::json level = {{"name", "Level"}, {"active", false},
                                {"components", {{{"type", "LevelController"}, {"fields", {{"playerPos", {30, 0, 50}}}}}}}};
        nlohmann::json rig = rigObject({{"isFollowing", following}});
        rig["transform"] = {{"position", {0, 0, -21}}};
        BossWorld w(nlohmann::json::array({bossObject(), rig, level}), false);
        for (eng::GameObject* root : w.world().roots())
            if (root->name() == "Level") root->setActive(true);
        w.steps();
        const glm::vec3 want = following ? glm::vec3(30, 0, 50) : glm::vec3(0, 0, -21);
        EXPECT_LT(glm::distance(w.rig().transform().position(), want), 1e-3f);
    }
}

} // namespace
