/*
 * Runs the shipped game on its Viewer scene and checks it from two sides: through the UI buttons,
 * by reading each character's animator and figure, and through scripted orbit keys, by reading the
 * session's report. The fixture owns the game; a test calls start first, since world and the
 * helpers that use it need a running session. Both tests carry state from one case to the next, so
 * the order of their cases matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/animation/Animator.hpp"
#include "engine/render/Figure.hpp"
#include "engine/ui/Button.hpp"
#include "tests/app/ShippedGame.hpp"

namespace {

// Names of the characters as children of the Turntable object; the animator helper looks them up
// by these.
const char* kCast[] = {"Boss", "Crew", "Rival", "Gang Boss"};

class ViewerScene : public ::testing::Test {
public:
    // Scene and script are set before the game starts, then it runs to 1/60 s, so a test begins
    // after the first moments of play.
    void start(const std::string& script = "") {
        game.options().scene = "Viewer";
        if (!script.empty()) game.setScript(script);
        ASSERT_TRUE(game.start()) << game.error();
        game.runUntil(1.0 / 60);
    }
    eng::World& world() { return game.session().world(); }
    // Presses the button through its component, with no pointer involved, then steps one frame so
    // that the effect can be read on return.
    void click(const std::string& button) {
        eng::GameObject* b = world().findObject("Canvas")->find("Buttons/" + button);
        ASSERT_NE(b, nullptr) << button;
        b->getComponent<eng::Button>()->click();
        world().frame(1.0f / 60);
    }
    eng::Animator& animator(const char* name) {
        return *world().findObject("Turntable")->find(name)->getComponent<eng::Animator>();
    }
    ShippedGame game;
};

// Every button of the viewer, in a row as a user would press them, reaches all four characters.
TEST_F(ViewerScene, EachButtonReachesEveryCharacter) {
    start();
    using Holds = std::function<bool(eng::GameObject&, const eng::Animator&)>;
    struct Case {
        const char* button;
        Holds holds;
    };
    // The rows build on each other: Run must also clear the walk flag that Walk set, Lower must
    // bring layer 1 back from the 1 that Aim gave it, and Stand up needs the figures that Death
    // left dead.
    const Case cases[] = {
        {"Walk", [](eng::GameObject&, const eng::Animator& a) { return a.getBool("walk"); }},
        {"Run", [](eng::GameObject&, const eng::Animator& a) { return a.getBool("run") && !a.getBool("walk"); }},
        {"Sprint", [](eng::GameObject&, const eng::Animator& a) { return a.getBool("sprint") && !a.getBool("run"); }},
        {"Fire", [](eng::GameObject&, const eng::Animator& a) { return a.getLayerWeight(3) == 1; }},
        {"Aim", [](eng::GameObject&, const eng::Animator& a) { return a.getLayerWeight(1) == 1; }},
        {"Aim up", [](eng::GameObject&, const eng::Animator& a) { return a.getFloat("aim_vertical") > 0; }},
        {"Aim down", [](eng::GameObject&, const eng::Animator& a) { return a.getFloat("aim_vertical") < 0; }},
        {"Aim left", [](eng::GameObject&, const eng::Animator& a) { return a.getFloat("aim_horizontal") < 0; }},
        {"Aim right", [](eng::GameObject&, const eng::Animator& a) { return a.getFloat("aim_horizontal") > 0; }},
        {"Lower", [](eng::GameObject&, const eng::Animator& a) { return a.getLayerWeight(1) == 0; }},
        {"Damage", [](eng::GameObject&, const eng::Animator& a) { return a.getLayerWeight(2) == 1; }},
        {"Death", [](eng::GameObject& o, const eng::Animator&) { return o.getComponent<eng::Figure>()->isDead(); }},
        {"Stand up", [](eng::GameObject& o, const eng::Animator&) { return !o.getComponent<eng::Figure>()->isDead(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        click(c.button);
        for (const char* name : kCast) EXPECT_TRUE(c.holds(animator(name).gameObject(), animator(name))) << name;
    }
}

// Each orbit key held for half a second through an input script, one after another.
TEST_F(ViewerScene, OrbitKeysShowInTheReport) {
    struct Case {
        const char* key;
        const char* value;
        double change;
    };
    // Changes are for a half-second hold: 30 of yaw or pitch means 60 a second, 0.5 of distance
    // means 1 a second. Neighbouring rows undo each other.
    const Case cases[] = {{"A", "yaw", -30}, {"D", "yaw", 30}, {"W", "distance", -0.5}, {"S", "distance", 0.5},
                          {"E", "pitch", 30}, {"Q", "pitch", -30}};
    std::string script;
    for (int i = 0; i < 6; ++i) {
        const double t = 0.25 + i;
        // The line break is an ordinary literal after the raw one, where \n would stay two
        // characters; each event thus gets its own line.
        script += R"({"t":)" + std::to_string(t) + R"(,"key":")" + cases[i].key + R"(","phase":"down"})" "\n";
        script += R"({"t":)" + std::to_string(t + 0.5) + R"(,"key":")" + cases[i].key + R"(","phase":"up"})" "\n";
    }
    start(script);
    EXPECT_EQ(buildReport(game.session())["orbit"]["characters"].size(), 4u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(cases[i].key);
        // The first reading must be taken before the second run moves the session on. For W, i =
        // 2: read at 2.2, down at 2.25, up at 2.75, read again at 2.9, so the whole hold lies
        // between the readings.
        const double was = game.runUntil(0.2 + i)["orbit"][cases[i].value].get<double>();
        EXPECT_NEAR(game.runUntil(0.9 + i)["orbit"][cases[i].value].get<double>() - was, cases[i].change, 1e-3);
    }
}

} // namespace
