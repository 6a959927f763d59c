#include <gtest/gtest.h>

#include "tests/app/ShippedGame.hpp"

namespace {

// The shipped game's capture keys, pressed through an input script: H hides the HUD's panels and the
// settings buttons, J shows them for 3 s, C moves the camera to its pose in 1.5 s, K plays the end
// card (0.6 s up, 0.6 s down), 7, 8 and 9 play the effects; the hand follows the mouse.
const char* kScript = R"({"t":0.3,"key":"H"}
{"t":0.5,"key":"J"}
{"t":0.6,"key":"C"}
{"t":1.0,"key":"K"}
{"t":1.1,"key":"7"}
{"t":1.2,"key":"8"}
{"t":1.3,"key":"9"}
{"t":1.4,"mouse":"move","x":200,"y":300}
)";

TEST(CaptureRun, EachCaptureKeyShowsInTheReport) {
    ShippedGame game;
    game.setScript(kScript);
    game.options().capture = true;
    ASSERT_TRUE(game.start()) << game.error();

    EXPECT_EQ(game.runUntil(0.45)["capture"]["hidden"],
              nlohmann::json::array({"Layouts", "Money", "Objectives", "Targets", "Buttons"}));
    auto capture = game.runUntil(1.55)["capture"];
    EXPECT_EQ(capture["on"], true);
    EXPECT_EQ(capture["hidden"], nlohmann::json::array()) << "shown again by J";
    EXPECT_EQ(capture["endCard"]["shown"], true);
    EXPECT_EQ(capture["effects"], nlohmann::json::array({1, 1, 1}));
    EXPECT_EQ(capture["hand"]["position"], nlohmann::json::array({200, 1280 - 300}));

    capture = game.runUntil(3.6)["capture"];
    EXPECT_EQ(capture["hidden"].size(), 5u) << "hidden again 3 s after J";
    EXPECT_EQ(capture["endCard"]["shown"], false) << "the card is gone after 1.2 s";
    const glm::vec3 pose[] = {{0, 2.4f, 5}, {14, 180, 0}};
    const char* parts[] = {"position", "rotation"};
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(capture["camera"][parts[p]][i].get<float>(), pose[p][i], 0.05f) << parts[p];
}

TEST(CaptureRun, WithoutTheSwitchThePlayersKeysDoNothing) {
    ShippedGame game;
    game.setScript(kScript);
    ASSERT_TRUE(game.start()) << game.error();
    const auto capture = game.runUntil(1.55)["capture"];
    EXPECT_EQ(capture["on"], false);
    EXPECT_EQ(capture["hidden"], nlohmann::json::array());
    EXPECT_EQ(capture["effects"], nlohmann::json::array({0, 0, 0}));
    EXPECT_EQ(capture["hand"]["shown"], false);
    EXPECT_EQ(capture["endCard"]["shown"], false);
}

} // namespace
