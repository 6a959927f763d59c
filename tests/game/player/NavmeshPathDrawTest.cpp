#include <gtest/gtest.h>

#include "engine/input/Input.hpp"
#include "tests/game/player/VanWorld.hpp"

using van_test::VanWorld;

namespace {

nlohmann::json goalObject(glm::vec3 at) { return {{"name", "Goal"}, {"transform", {{"position", {at.x, at.y, at.z}}}}}; }

struct RouteWorld : VanWorld {
    explicit RouteWorld(const nlohmann::json& extra = nlohmann::json::array({goalObject({6, 0, 40})})) : VanWorld(extra) {}
    eng::Transform& goal() const { return world().findObject("Goal")->transform(); }
    void press(const char* key) {
        auto& input = world().service<eng::Input>();
        input.keyDown(key);
        steps();
        input.keyUp(key);
    }
    glm::vec3 end() const { return line().points.back(); }
};

// The line runs over the mesh from the van to the destination, recomputed every 0.1 s of frame time;
// Draw() without a destination leaves an earlier line as it is.
TEST(RouteLine, FollowsTheDestinationOnItsTimer) {
    RouteWorld w;
    w.route().Draw();
    EXPECT_TRUE(w.line().points.empty()) << "no destination yet";
    w.route().destination.reset(&w.goal());
    w.route().Draw();
    ASSERT_GE(w.line().points.size(), 2u);
    EXPECT_NEAR(glm::distance(w.line().points.front(), w.van().transform().position()), 0, 0.3f);
    EXPECT_NEAR(glm::distance(w.end(), w.goal().position()), 0, 0.3f);

    w.goal().setPosition({-6, 0, 30});
    w.steps(4);
    EXPECT_NEAR(w.end().x, 6, 0.3f) << "0.08 s: not yet";
    w.steps(2);
    EXPECT_NEAR(w.end().x, -6, 0.3f) << "0.12 s: recomputed";

    w.route().destination.reset();
    w.route().Draw();
    EXPECT_NEAR(w.end().x, -6, 0.3f) << "kept";

    w.route().destination.reset(&w.goal());
    w.route().recalculatePath = false;
    w.goal().setPosition({8, 0, 50});
    w.steps(20);
    EXPECT_NEAR(w.end().x, -6, 0.3f) << "no timer";
    w.route().Draw();
    EXPECT_NEAR(w.end().x, 8, 0.3f);
}

// The desktop keys: S stops the line (no points, no recomputing), A draws it again and resumes.
TEST(RouteLine, KeysSStopAndADrawAgain) {
    nlohmann::json keys = {{"name", "Keys"}, {"components", {{{"type", "DrawAndStopInputs"}, {"fields", {{"navmeshDraw", {{"ref", "Van"}}}}}}}}};
    RouteWorld w(nlohmann::json::array({goalObject({6, 0, 40}), keys}));
    w.route().destination.reset(&w.goal());
    w.steps(10);
    ASSERT_GE(w.line().points.size(), 2u);

    w.press("S");
    EXPECT_TRUE(w.route().stopped);
    EXPECT_TRUE(w.line().points.empty());
    w.steps(20);
    EXPECT_TRUE(w.line().points.empty()) << "stopped lines are not recomputed";

    w.press("A");
    EXPECT_FALSE(w.route().stopped);
    ASSERT_GE(w.line().points.size(), 2u);
    w.goal().setPosition({-6, 0, 30});
    w.steps(7);
    EXPECT_NEAR(w.end().x, -6, 0.3f) << "the timer runs again";
}

// The van turns the line on when the boss boards and points it while it drives.
TEST(RouteLine, TheVanShowsItWhileTheBossRides) {
    RouteWorld w;
    w.van().arrowTarget.reset(&w.goal());
    w.board();
    w.steps(6);   // the first driving step gives the line its destination, the timer draws it
    EXPECT_TRUE(w.van().showArrow);
    ASSERT_GE(w.line().points.size(), 2u);
    EXPECT_NEAR(glm::distance(w.end(), w.goal().position()), 0, 0.3f);
    w.van().TurnOffArrow();
    EXPECT_TRUE(w.line().points.empty());
    w.steps(10);
    EXPECT_TRUE(w.line().points.empty());
}

// The ends take the height of the ground's surface where the ray down hits it, not of the ground
// object's origin: over a slab whose origin lies 3 below its top the line is still found, on top.
TEST(RouteLine, EndsLieOnTheSurfaceHitNotOnTheGroundsOrigin) {
    nlohmann::json thick = {{"name", "Thick"},
                            {"transform", {{"position", {0, -3, 60}}}},
                            {"components", {{{"type", "BoxCollider"}, {"fields", {{"center", {0, 2.9, 0}}, {"size", {40, 0.2, 40}}}}},
                                            {{"type", "NavMeshSource"}, {"fields", {{"walkable", true}}}}}}};
    RouteWorld w(nlohmann::json::array({goalObject({0, 1, 70}), thick}));
    w.route().destination.reset(&w.goal());
    w.route().Draw();
    ASSERT_GE(w.line().points.size(), 2u);
    EXPECT_NEAR(w.end().y, 0, 0.25f);
    EXPECT_NEAR(w.route().groundHeight(w.goal().position()), 0, 1e-4);
}

} // namespace
