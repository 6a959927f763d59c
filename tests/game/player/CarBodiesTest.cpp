#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/physics/Rigidbody.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"
#include "tests/game/state/StateWorld.hpp"

namespace {

std::string contentFile(const std::string& name) { return state_test::readBytes(GETAWAY_SOURCE_DIR "/content/" + name); }

// The shipped layers and collision matrix, a ground, a shipped car at the origin heading +z, and a
// unit on foot 8 m behind it on `layer`: a free body with a crew member's capsule.
std::unique_ptr<eng::World> carAndUnit(const std::string& car, const std::string& layer) {
    auto project = nlohmann::json::parse(contentFile("project.json"));
    project["firstScene"] = "TestCars";
    const nlohmann::json scene = {{"objects", {
        {{"name", "Ground"}, {"layer", "Ground"}, {"transform", {{"position", {0, -0.1, 0}}}},
         {"components", {{{"type", "BoxCollider"}, {"fields", {{"size", {40, 0.2, 40}}}}}}}},
        {{"template", car}, {"name", "Car"}},
        {{"name", "Unit"}, {"layer", layer}, {"transform", {{"position", {0, 0.02, -8}}}},
         {"components", {{{"type", "Rigidbody"}, {"fields", {{"mass", 70}, {"useGravity", false}, {"freezeRotationX", true},
                                                              {"freezeRotationY", true}, {"freezeRotationZ", true}}}},
                         {{"type", "CapsuleCollider"}, {"fields", {{"center", {0, 0.9, 0}}, {"radius", 0.35}, {"height", 1.8}}}}}}},
    }}};
    auto content = eng::Content::fromFiles({{"project.json", project.dump()},
                                            {"scenes/TestCars.json", scene.dump()},
                                            {"templates/" + car + ".json", contentFile("templates/" + car + ".json")},
                                            {"templates/HealthBar.json", contentFile("templates/HealthBar.json")}});
    auto world = std::make_unique<eng::World>(eng::WorldConfig{1, content});
    world->loadSceneNow("TestCars");
    return world;
}

} // namespace

// The police car and the traffic cars are solid to the crew on foot: a crew member walking into one
// stops against its back instead of walking through it. The boss walks through them (the police car
// stops right behind the van, where he gets out), and so does the van.
TEST(CarBodies, TheCrewCannotWalkThroughAPoliceOrTrafficCarButTheBossCan) {
    struct Case { const char* car; float halfLength; const char* layer; bool stopped; };
    const Case cases[] = {
        {"PoliceCar", 2.2f, "Crew", true}, {"TrafficCar", 2.1f, "Crew", true},
        {"PoliceCar", 2.2f, "Player", false}, {"TrafficCar", 2.1f, "Player", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.car) + ", unit on " + c.layer);
        auto world = carAndUnit(c.car, c.layer);
        eng::GameObject* unit = world->findObject("Unit");
        ASSERT_TRUE(unit && world->findObject("Car"));
        auto* body = unit->getComponent<eng::Rigidbody>();
        for (int i = 0; i < 60 * 4; ++i) {   // 4 s at 4 m/s: 16 m, from 8 m behind the car to 8 m past it
            body->setVelocity({0, 0, 4});
            world->frame(eng::Time::kFixedStep);
        }
        const float z = unit->transform().position().z;
        if (c.stopped) {
            // Against the car's back the capsule's centre stands its radius behind the body.
            EXPECT_NEAR(z, -(c.halfLength + 0.35f), 0.1f);
        } else {
            EXPECT_GT(z, 7.5f);
        }
    }
}
