#include <gtest/gtest.h>

#include "game/player/DoorController.hpp"
#include "game/player/PlayerCanvas.hpp"
#include "game/player/RideTrigger.hpp"
#include "game/state/GameManager.hpp"
#include "tests/game/player/VanWorld.hpp"

using van_test::VanWorld;
using State = VanController::VanState;

namespace {

nlohmann::json triggerObject(const char* name, const char* component, glm::vec3 at,
                             const nlohmann::json& fields = nlohmann::json::object()) {
    return {{"name", name},
            {"transform", {{"position", {at.x, at.y, at.z}}}},
            {"components", {{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}, {"center", {0, 1, 0}}, {"size", {3, 2, 1}}}}},
                            {{"type", component}, {"fields", fields}}}}};
}

// A rival's body, to walk something that is not the boss into the triggers.
nlohmann::json rivalObject() {
    return {{"name", "Rival"}, {"transform", {{"position", {15, 0, 0}}}},
            {"components", {{{"type", "Rigidbody"}, {"fields", {{"useGravity", false}}}},
                            {{"type", "CapsuleCollider"}, {"fields", {{"center", {0, 0.9, 0}}, {"radius", 0.35}, {"height", 1.8}}}}}}};
}

struct TriggerWorld : VanWorld {
    explicit TriggerWorld(const nlohmann::json& extra) : VanWorld(extra) {
        boss().gameObject().setTag("Player");
        van().getComponent<eng::Rigidbody>()->isKinematic = true;
        steps();
    }
    // Puts a body at a point (teleported at the next step) and lets the contacts happen.
    void put(const char* name, glm::vec3 at) {
        world().findObject(name)->transform().setPosition(at);
        steps(2);
    }
};

// The door flips between going out and coming in on each passage of the boss; something else passing
// changes nothing. Coming home, the van is brought back only when it stands more than 10 from the door.
TEST(MansionDoor, FlipsOnEachPassageAndBringsAFarVanBack) {
    for (float vanDistance : {10.0f, 10.5f}) {
        SCOPED_TRACE(vanDistance);
        const glm::vec3 doorAt{0, 0.02f, -6};
        TriggerWorld w(nlohmann::json::array({triggerObject("MansionDoor", "DoorController", doorAt), rivalObject()}));
        DoorController& door = *w.world().findObject("MansionDoor")->getComponent<DoorController>();

        w.put("Rival", doorAt);
        EXPECT_FALSE(door.PlayerIsOut);
        EXPECT_EQ(w.van()._vanState, State::waiting);

        w.put("Boss", doorAt);
        EXPECT_TRUE(door.PlayerIsOut);
        EXPECT_FALSE(w.boss().inMansion);
        EXPECT_EQ(w.van()._vanState, State::OnRiding);
        w.van()._vanState = State::waiting;   // the walk to the van is not this test's
        w.gm().gameInputEnabled = true;

        w.put("Boss", {10, 0, -20});
        const glm::vec3 parked = doorAt + glm::vec3(0, 0, vanDistance);
        w.van().transform().setPosition(parked);
        w.put("Boss", doorAt);
        EXPECT_FALSE(door.PlayerIsOut);
        EXPECT_TRUE(w.boss().inMansion);
        const bool reset = vanDistance > 10;
        EXPECT_EQ(w.world().log().contains("carIsREset"), reset);
        EXPECT_NEAR(glm::distance(w.van().transform().position(), reset ? glm::vec3(0, 0.02f, 8) : parked), 0, 1e-4);
    }
}

// The ride trigger starts the boarding only while the van awaits the boss, and only for the boss.
TEST(RideTrigger, BoardsOnlyWhileTheVanAwaitsTheBoss) {
    const glm::vec3 at{-8, 0, 0};
    TriggerWorld w(nlohmann::json::array({triggerObject("Ride", "RideTrigger", at, {{"CurrentBorders", {{"ref", "Borders"}}}}),
                                          {{"name", "Borders"}}, rivalObject()}));
    eng::GameObject* borders = w.world().findObject("Borders");

    w.put("Boss", at);
    EXPECT_EQ(w.van()._vanState, State::waiting);
    EXPECT_FALSE(w.van().awaiting);
    EXPECT_TRUE(borders->activeSelf());
    w.put("Boss", {15, 0, -10});

    w.van()._vanState = State::OnRidingAwait;
    w.steps();
    ASSERT_TRUE(w.van().awaiting);
    w.put("Rival", at);
    EXPECT_EQ(w.van()._vanState, State::OnRidingAwait);

    w.put("Boss", at);
    EXPECT_EQ(w.van()._vanState, State::OnRiding);
    EXPECT_FALSE(w.van().awaiting);
    EXPECT_FALSE(borders->activeSelf());
}

// A wiped-out gang pays 50.
TEST(PlayerCanvas, AWipedOutGangPaysFifty) {
    nlohmann::json canvas = {{"name", "PlayerCanvas"}, {"components", {{{"type", "PlayerCanvas"}}}}};
    VanWorld w(nlohmann::json::array({canvas}));
    GameManager::instance->currency = 100;
    PlayerCanvas::instance->RunDeadEnemiesPopup();
    EXPECT_FLOAT_EQ(GameManager::instance->currency, 150);
}

} // namespace
