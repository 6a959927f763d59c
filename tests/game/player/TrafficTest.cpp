#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/navigation/NavMesh.hpp"
#include "game/player/CarController.hpp"
#include "tests/GlmExpect.hpp"
#include "tests/game/player/PoliceWorld.hpp"

using police_test::PoliceWorld;

// The police car turns up at the point nearest to the boss among those nearer than the car is.
TEST(PolicePoints, TheNearestPointNearerThanTheCarIsChosen) {
    struct Case { std::vector<float> points; float police; int chosen; };
    const std::vector<Case> cases = {
        {{30, 5, 12}, 20, 1},   // the nearest wins, not the last one below 20
        {{12, 5, 30}, 20, 1},
        {{3, 2, 1}, 20, 2},
        {{30, 25}, 20, -1},     // none nearer than the car: it stays
        {{20}, 20, -1},         // as near as the car is not nearer
        {{}, 20, -1},
    };
    for (const Case& c : cases) {
        std::vector<glm::vec3> points;
        for (float d : c.points) points.push_back({0, 0, d});
        EXPECT_EQ(NewTrafficCarManager::nearestPoint(points, {0, 0, 0}, c.police), c.chosen) << c.points.size() << " points, police " << c.police;
    }
}

// In a level: the car is put on the chosen point, its agent as it was; with none nearer it stays.
TEST(PolicePoints, ThePoliceCarIsPutOnThePointAndDrivesOnFromThere) {
    // Points placed from the boss's start at the origin.
    auto manager = [](std::vector<glm::vec3> at) {
        nlohmann::json points = nlohmann::json::array(), refs = nlohmann::json::array();
        for (std::size_t i = 0; i < at.size(); ++i) {
            const std::string name = "P" + std::to_string(i);
            points.push_back({{"name", name}, {"transform", {{"position", {at[i].x, at[i].y, at[i].z}}}}});
            refs.push_back({{"ref", "Points/" + name}});
        }
        return nlohmann::json{{"name", "Points"}, {"components", {{{"type", "NewTrafficCarManager"}, {"fields", {{"pathPoints", refs}}}}}}, {"children", points}};
    };
    for (const bool nearer : {true, false}) {
        const std::vector<glm::vec3> at = nearer ? std::vector<glm::vec3>{{0, 0, 30}, {5, 0, 0}, {0, 0, 12}} : std::vector<glm::vec3>{{0, 0, 50}};
        PoliceWorld w({0, 0.02f, 40}, nlohmann::json::object(), nlohmann::json::array({manager(at)}));
        ASSERT_LT(glm::length(w.boss().transform().position()), 0.5f);
        NewTrafficCarManager::instance->SetPoliceToNearestPoint();
        const glm::vec3 want = nearer ? at[1] : glm::vec3(0, 0.02f, 40);
        EXPECT_LT(glm::distance(w.police().transform().position(), want), 0.3f) << nearer;
        EXPECT_TRUE(w.agent().enabled());
    }
}

namespace {

// A traffic car at the origin of the street with a loop of `points` (P0, P1, ...).
nlohmann::json trafficCar(const std::vector<glm::vec3>& points) {
    nlohmann::json children = nlohmann::json::array(), path = nlohmann::json::array();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string name = "P" + std::to_string(i);
        children.push_back({{"name", name}, {"transform", {{"position", {points[i].x, points[i].y, points[i].z}}}}});
        path.push_back({{"ref", "Loop/" + name}});
    }
    return nlohmann::json::array({
        {{"name", "Loop"}, {"children", children}},
        {{"name", "Traffic Car"}, {"transform", {{"position", {-8, 0, 14}}}},
         {"components", {{{"type", "NavMeshAgent"}, {"fields", {{"speed", 12}, {"acceleration", 30}, {"avoidanceQuality", 0}}}},
                         {{"type", "CarController"}, {"fields", {{"path", path}}}}}}},
    });
}

// The points the car drives to, in order, over `seconds`.
std::vector<int> visits(PoliceWorld& w, const std::vector<glm::vec3>& points, double seconds) {
    const CarController& car = *w.world().findObjectOfType<CarController>();
    std::vector<int> out;
    for (int i = 0; i < int(seconds / eng::Time::kFixedStep); ++i) {
        w.steps(1);
        if (!car.agent) continue;
        const glm::vec3 goal = car.agent->destination();
        for (std::size_t p = 0; p < points.size(); ++p)
            if (glm::distance(goal, points[p]) < 0.3f && (out.empty() || out.back() != int(p))) out.push_back(int(p));
    }
    return out;
}

} // namespace

// A traffic car loops over the first four points of its path for ever, never the fifth or sixth; a
// path of two loops over those two; an empty path leaves it standing.
TEST(TrafficCar, LoopsOverAtMostTheFirstFourPoints) {
    const std::vector<glm::vec3> six = {{-8, 0, 20}, {-8, 0, 34}, {8, 0, 34}, {8, 0, 20}, {0, 0, 50}, {0, 0, -10}};
    struct Case { std::size_t points; std::vector<int> want; };
    for (const Case& c : {Case{6, {0, 1, 2, 3, 0, 1, 2, 3, 0}}, Case{2, {0, 1, 0, 1, 0}}, Case{0, {}}}) {
        const std::vector<glm::vec3> points(six.begin(), six.begin() + long(c.points));
        PoliceWorld w({0, 0.02f, 40}, nlohmann::json::object(), trafficCar(points));
        std::vector<int> got = visits(w, points, 30);
        if (got.size() > c.want.size()) got.resize(c.want.size());
        EXPECT_EQ(got, c.want) << c.points << " points";
        if (c.points == 0) {
            const CarController& car = *w.world().findObjectOfType<CarController>();
            EXPECT_LT(glm::distance(car.transform().position(), glm::vec3(-8, 0, 14)), 0.5f) << "an empty path: standing";
        }
    }
}

namespace {

// Whether two upright boxes' ground plans overlap (separating axes of both rectangles).
bool footprintsOverlap(const eng::Transform& a, glm::vec2 halfA, const eng::Transform& b, glm::vec2 halfB) {
    auto plan = [](const eng::Transform& t) {
        const glm::vec3 x = t.right(), z = t.forward();
        return std::array<glm::vec2, 2>{glm::normalize(glm::vec2(x.x, x.z)), glm::normalize(glm::vec2(z.x, z.z))};
    };
    const auto axesA = plan(a), axesB = plan(b);
    const glm::vec2 d{b.position().x - a.position().x, b.position().z - a.position().z};
    for (const auto& axes : {axesA, axesB})
        for (const glm::vec2 axis : axes) {
            const float ra = halfA.x * std::abs(glm::dot(axesA[0], axis)) + halfA.y * std::abs(glm::dot(axesA[1], axis));
            const float rb = halfB.x * std::abs(glm::dot(axesB[0], axis)) + halfB.y * std::abs(glm::dot(axesB[1], axis));
            if (std::abs(glm::dot(d, axis)) > ra + rb) return false;
        }
    return true;
}

} // namespace

// The van parked in a loop's lane: the car driving the loop brakes to a stop behind it, never
// overlapping it or shoving it, and drives on once the van has gone.
TEST(TrafficCar, StopsBehindTheVanParkedInItsLaneAndDrivesOnOnceItHasGone) {
    const std::vector<glm::vec3> loop = {{-6, 0, -12}, {6, 0, -12}, {6, 0, 30}, {-6, 0, 30}};
    nlohmann::json objects = trafficCar(loop);
    nlohmann::json& car = objects[1];
    car["transform"] = {{"position", {-6, 0, 30}}, {"rotation", {0, 180, 0}}};
    car["components"][0]["fields"]["speed"] = 6;
    car["components"][0]["fields"]["acceleration"] = 6;
    car["components"].push_back({{"type", "Rigidbody"}, {"fields", {{"isKinematic", true}, {"useGravity", false}}}});
    car["components"].push_back({{"type", "BoxCollider"}, {"fields", {{"center", {0, 0.9, 0}}, {"size", {1.9, 1.8, 4.2}}}}});
    van_test::VanWorld w(objects);
    const glm::vec3 parked{-6, 0.02f, 8};
    w.van().transform().setPosition(parked);
    w.steps(1);
    const eng::Transform& carAt = w.world().findObjectOfType<CarController>()->transform();
    const auto overlapping = [&] { return footprintsOverlap(carAt, {0.95f, 2.1f}, w.van().transform(), {1.2f, 2.6f}); };
    for (int i = 0; i < int(8 / eng::Time::kFixedStep); ++i) {
        w.steps(1);
        ASSERT_FALSE(overlapping()) << "the car drove into the van at z " << carAt.position().z;
    }
    EXPECT_LT(glm::distance(w.van().transform().position(), parked), 0.05f) << "the van was shoved";
    EXPECT_GT(carAt.position().z, parked.z + 2.6f + 2.1f) << "behind the van";
    EXPECT_LT(carAt.position().z, parked.z + 2.6f + 2.1f + 3) << "close behind, not stopped far off";

    w.van().transform().setPosition({-15, 0.02f, 8});
    bool passed = false;
    for (int i = 0; i < int(6 / eng::Time::kFixedStep) && !passed; ++i) {
        w.steps(1);
        passed = carAt.position().z < parked.z - 3;
    }
    EXPECT_TRUE(passed) << "still at z " << carAt.position().z;
}
