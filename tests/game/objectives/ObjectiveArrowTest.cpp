// Where the boss's guidance arrow points for the current objective, in the shipped first level:
// inside the mansion a robbery sends him to the van, outside to the current site's shop; an arrow
// on the mansion door stays there; an objective that is completing or not a place leaves it alone.
#include <gtest/gtest.h>

#include "engine/scene/World.hpp"
#include "game/combat/AI_Manager.hpp"
#include "game/objectives/ObjectiveManager.hpp"
#include "game/objectives/ObjectivesPanelManager.hpp"
#include "game/objectives/Placement.hpp"
#include "game/player/DoorController.hpp"
#include "game/player/PlayerController.hpp"
#include "game/player/VanController.hpp"
#include "tests/app/ShippedGame.hpp"

using Type = ObjectivesData::ObjectiveType;

TEST(ObjectiveArrow, TheBossArrowFollowsTheCurrentObjective) {
    ShippedGame game;
    ASSERT_TRUE(game.start()) << game.error();
    game.runUntil(0.5);
    ObjectivesPanelManager& chain = *ObjectivesPanelManager::instance;
    ASSERT_NE(chain.currentObjective(), nullptr);
    ASSERT_EQ(chain.currentObjective()->objectiveType, Type::RobShop);
    PlayerController& boss = *PlayerController::instance;
    eng::Transform& van = VanController::instance->transform();
    eng::Transform& shop = AI_Manager::instance->AllObjectives.front()->ShopePlacement->transform();
    const auto doors = game.session().world().findObjectsOfType<DoorController>();
    ASSERT_FALSE(doors.empty());
    eng::Transform& door = doors.front()->transform();

    struct Case { bool inMansion; eng::Transform* before; eng::Transform* after; };
    for (const Case& c : {Case{true, nullptr, &van}, Case{true, &door, &van}, Case{false, nullptr, &shop},
                          Case{false, &van, &shop}, Case{false, &door, &door}}) {
        boss.inMansion = c.inMansion;
        boss.arrowTarget.reset(c.before);
        chain.CheckArrow();
        EXPECT_EQ(boss.arrowTarget.get(), c.after) << c.inMansion << " " << (c.before == &door);
    }

    // Completing: the objective's type is None, so the arrow stays where it is.
    chain.CheckObjectve(Type::RobShop);
    boss.inMansion = true;
    boss.arrowTarget.reset(&shop);
    chain.CheckArrow();
    EXPECT_EQ(boss.arrowTarget.get(), &shop);
    // The next one, escaping the police, is done by driving home: not the boss's arrow's business.
    game.runUntil(3);
    ASSERT_NE(chain.currentObjective(), nullptr);
    EXPECT_EQ(chain.currentObjective()->objectiveType, Type::EscapePolice);
    boss.inMansion = false;
    boss.arrowTarget.reset(&van);
    chain.CheckArrow();
    EXPECT_EQ(boss.arrowTarget.get(), &van);
}
