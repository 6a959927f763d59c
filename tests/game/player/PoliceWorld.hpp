/*
 * Assembles the level as JSON, hands it to the van's world to load, and gives tests short handles
 * on the running objects. Components find each other by path strings such as "Police/Gun", so a
 * renamed or moved child must be changed in the matching "ref" as well. The handles go through the
 * controllers' static instances and are dereferenced unchecked, so they need a level that contains
 * those objects. A typical test builds the world, places the car, starts the chase and then counts
 * steps.
 */
#pragma once
// The van's small level with the police: the police car (agent, gun with its muzzle, aim point,
// flames, siren, light bar) 20 up the street from the van, its station, the chasing stars, the road
// points of the traffic manager, and the van's two rear guns. Frames are one physics step long.
#include <nlohmann/json.hpp>

#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/services/Haptics.hpp"
#include "engine/services/Timeline.hpp"
#include "game/player/BackWeaponController.hpp"
#include "game/player/NewTrafficCarManager.hpp"
#include "game/player/PlayerCanvas.hpp"
#include "game/player/PoliceController.hpp"
#include "game/player/SingleBackWeaponController.hpp"
#include "tests/game/player/VanWorld.hpp"

namespace police_test {

// The car starts idle: animator off, gun and flames inactive, siren silent, so a test can see each
// being switched on. With WeaponDamage 1 the van's health counts the shots, 100 to 98 after two.
// The stopping distance of 5.5 lies inside the shooting reach of 10, so a car that has caught up
// keeps firing.
inline nlohmann::json policeObject(const glm::vec3& at, const nlohmann::json& fields = nlohmann::json::object()) {
    nlohmann::json police = {
        {"agent", {{"ref", "Police"}}}, {"followTransform", {{"ref", "Police/Aim"}}}, {"fire", {{"ref", "Police/Fire"}}},
        {"bulletMuzzle", {{"ref", "Police/Gun/Muzzle"}}}, {"WeaponDamage", 1}, {"weapon", {{"ref", "Police/Gun"}}},
        {"policeStation", {{"ref", "Station"}}}, {"siren", {{"ref", "Police/Siren"}}},
    };
    // A merge patch replaces only the keys given in `fields`, and a null removes its key;
    // {"WeaponDamage": 5} leaves every reference as it is.
    police.merge_patch(fields);
    return {
        {"name", "Police"},
        {"transform", {{"position", {at.x, at.y, at.z}}}},
        {"components",
         {{{"type", "NavMeshAgent"}, {"fields", {{"speed", 10}, {"acceleration", 20}, {"radius", 1}, {"stoppingDistance", 5.5}, {"avoidanceQuality", 0}}}},
          {{"type", "Animator"}, {"enabled", false}},
          {{"type", "PoliceController"}, {"fields", police}}}},
        {"children",
         {{{"name", "Aim"}, {"transform", {{"position", {0, 1, 0}}}}},
          {{"name", "Gun"}, {"active", false}, {"children", {{{"name", "Muzzle"}, {"components", {{{"type", "ParticleEffect"}, {"fields", {{"playOnAwake", false}}}}}}}}}},
          {{"name", "Fire"}, {"active", false}},
          {{"name", "Siren"}, {"components", {{{"type", "SoundLoop"}, {"fields", {{"sound", "siren"}, {"playOnEnable", false}}}}}}},
          {{"name", "Lights"},
           {"components", {{{"type", "PoliceLights"}, {"fields", {{"lights", {{{"ref", "Police/Lights/A"}}, {{"ref", "Police/Lights/B"}}}}}}}}},
           {"children", {{{"name", "A"}, {"components", {{{"type", "MeshRenderer"}, {"fields", {{"color", {1, 0, 0}}}}}}}},
                         {{"name", "B"}, {"components", {{{"type", "MeshRenderer"}, {"fields", {{"color", {0, 0, 1}}}}}}}}}}}}},
    };
}

// Two guns, stowed, each on a holder that carries its SingleBackWeaponController.
inline nlohmann::json rearGunsObject() {
    auto gun = [](const char* name, float x) {
        return nlohmann::json{{"name", name}, {"active", false}, {"transform", {{"position", {x, 2.5, 6}}}},
                              {"components", {{{"type", "SingleBackWeaponController"}}}}};
    };
    // Animator and renderer share one object because `left` and `leftRenderer` below refer to the
    // same path, as do the two on the right.
    auto stowed = [](const char* name) {
        return nlohmann::json{{"name", name}, {"components", {{{"type", "Animator"}}, {{"type", "MeshRenderer"}}}}};
    };
    return {{"name", "Rear Guns"},
            {"components", {{{"type", "BackWeaponController"},
                             {"fields", {{"left", {{"ref", "Rear Guns/Left Stowed"}}}, {"right", {{"ref", "Rear Guns/Right Stowed"}}},
                                         {"leftRenderer", {{"ref", "Rear Guns/Left Stowed"}}}, {"rightRenderer", {{"ref", "Rear Guns/Right Stowed"}}},
                                         {"leftHolder", {{"ref", "Rear Guns/Left Gun"}}}, {"rightHolder", {{"ref", "Rear Guns/Right Gun"}}}}}}}},
            {"children", {stowed("Left Stowed"), stowed("Right Stowed"), gun("Left Gun", -0.6f), gun("Right Gun", 0.6f)}}};
}

// A free function, since the base class needs the finished list before PoliceWorld itself exists.
// `more` has to be an array of scene objects; an empty one adds nothing.
inline nlohmann::json extras(const glm::vec3& policeAt, const nlohmann::json& policeFields, const nlohmann::json& more) {
    nlohmann::json all = nlohmann::json::array({
        policeObject(policeAt, policeFields),
        {{"name", "Station"}, {"transform", {{"position", {10, 0, 40}}}}},
        {{"name", "PlayerCanvas"}, {"components", {{{"type", "PlayerCanvas"}, {"fields", {{"ChasingStars", {{"ref", "PlayerCanvas/Stars"}}}}}}}},
         {"children", {{{"name", "Stars"}, {"active", false}}}}},
        rearGunsObject(),
    });
    // Appended one by one to keep the list flat; pushing `more` whole would nest an array among
    // the objects.
    for (const auto& o : more) all.push_back(o);
    return all;
}

// Counts every play whatever the preset, and never resets, so tests compare running totals.
struct HapticsRecorder : eng::HapticsBackend {
    int played = 0;
    void play(eng::HapticPreset, const eng::Rumble&) override { ++played; }
};

struct PoliceWorld : van_test::VanWorld {
    explicit PoliceWorld(const glm::vec3& policeAt = {0, 0.02f, 28}, const nlohmann::json& policeFields = nlohmann::json::object(),
                         const nlohmann::json& more = nlohmann::json::array())
        : VanWorld(extras(policeAt, policeFields, more)) {
        // A test's first step is therefore never the level's first.
        steps(1);
    }

    PoliceController& police() const { return *PoliceController::instance; }
    eng::NavMeshAgent& agent() const { return *police().agent; }
    BackWeaponController& guns() const { return *BackWeaponController::instance; }
    // Works because the scene puts the controller on the holder object itself, not on a child.
    SingleBackWeaponController& gun(bool left) const {
        return *(left ? guns().leftHolder : guns().rightHolder)->gameObject().getComponent<SingleBackWeaponController>();
    }
    eng::GameObject& stars() const { return *PlayerCanvas::instance->ChasingStars; }
    const eng::Timeline& timeline() const { return world().service<eng::Timeline>(); }

    // The police car stands `d` behind the van, straight down the street, and stays there.
    void parkPoliceBehindVan(float d) {
        // With the agent off the car cannot drive away; a test that wants it to move afterwards
        // has to see the agent enabled again.
        agent().setEnabled(false);
        const glm::vec3 v = van().transform().position();
        // Sharing the van's x and y makes the straight distance `d` itself, which tests at the
        // edge of 10 rely on: a van at z 20 and `d` 8 put the car at z 12.
        police().transform().setPosition({v.x, v.y, v.z - d});
    }
    // The chase as the boss's boarding starts it: the stars shown, then the car told to chase.
    void startChase() {
        // The stars begin inactive, so without this a check that a wreck or a return hides them
        // would prove nothing.
        stars().setActive(true);
        police().SetTarget();
    }
    // Runs the nearest whole number of steps and returns the time really simulated: with steps of
    // 0.02, 0.035 s becomes 2 steps and returns 0.04. Adding 0.5 also keeps a quotient just under
    // a whole number from losing a step in the cast.
    float seconds(double s) {
        const int n = int(s / eng::Time::kFixedStep + 0.5);
        steps(n);
        return float(n * eng::Time::kFixedStep);
    }
};

} // namespace police_test
