/*
 * Checks how Input turns published control values into named actions, and how it exposes fingers
 * to the game. Actions come from an InputActionSet in scene data that binds a name to control
 * paths; a reading is the value published last to one of those paths. Published values can be read
 * at once, while key changes are followed by a frame before they are read.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.hpp"
#include "engine/input/InputActionSet.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"

namespace {

// Must match a path in the bindings of "Move" below, or publishing to it would not reach the
// action.
const char* kStick = "<Gamepad>/leftStick";

TEST(InputActions, AnActionReadsTheValuePublishedLastToAnyOfItsControls) {
    auto content = eng::Content::fromFiles({{"scenes/TestActions.json", R"({"objects": [
        {"name": "Input", "components": [{"type": "InputActionSet", "fields": {"actions": [
            {"name": "Move", "bindings": ["<Gamepad>/leftStick", "<Keyboard>/arrows"]}]}}]}]})"}});
    eng::World w({1, content});
    w.loadSceneNow("TestActions");
    auto& in = w.service<eng::Input>();
    EXPECT_EQ(in.readAction("Move"), glm::vec2(0)) << "nothing published yet";
    EXPECT_EQ(in.readAction("Jump"), glm::vec2(0)) << "an unknown action";

    in.publish(kStick, {0, 0.5f});
    EXPECT_EQ(in.readAction("Move"), glm::vec2(0, 0.5f)) << "read at once, within the frame";
    in.publish("<Other>/control", {1, 1});
    EXPECT_EQ(in.readAction("Move"), glm::vec2(0, 0.5f)) << "a control Move is not bound to";

    // The arrow keys publish when they change, and then win until the stick publishes again.
    in.keyDown("Left");
    in.keyDown("Up");
    w.frame(1.0f / 60);
    // Each axis is read separately and the diagonal is not scaled to length 1.
    EXPECT_EQ(in.readAction("Move"), glm::vec2(-1, 1));
    in.publish(kStick, {0.25f, 0});
    w.frame(1.0f / 60);
    EXPECT_EQ(in.readAction("Move"), glm::vec2(0.25f, 0)) << "held keys that do not change publish nothing";
    in.keyUp("Left");
    in.keyUp("Up");
    w.frame(1.0f / 60);
    EXPECT_EQ(in.readAction("Move"), glm::vec2(0)) << "releasing the keys publishes (0, 0)";
    in.keyDown("Right");
    in.keyDown("Left");
    w.frame(1.0f / 60);
    // Read from the control's own path, so this checks the arrows themselves and not which control
    // won the action.
    EXPECT_EQ(in.control(eng::Input::kArrowsPath), glm::vec2(0)) << "opposite keys cancel";
    EXPECT_EQ(in.actions().at("Move").size(), 2u);
}

TEST(InputActions, FingerTrackingGatesTheGamesViewOfTheFingers) {
    eng::World w;
    auto& in = w.service<eng::Input>();
    in.fingerDown(0, {10, 10});
    w.frame(1.0f / 60);
    EXPECT_FALSE(in.fingerTracking());
    EXPECT_TRUE(in.trackedFingers().empty());
    EXPECT_EQ(in.fingers().size(), 1u) << "the raw fingers are always there";
    // Takes effect without a frame, and the finger that went down earlier shows up with its
    // original start position.
    in.setFingerTracking(true);
    ASSERT_EQ(in.trackedFingers().size(), 1u);
    EXPECT_EQ(in.trackedFingers()[0].startPosition, glm::vec2(10, 10));
}

} // namespace
