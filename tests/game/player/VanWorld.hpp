#pragma once
// The boss's small level with the van: a ground slab with a walkable navigation source, the van
// (body, box, Body animator with its sliding door, the door point, two drop places, the route line)
// 8 up the street from the boss, and a rig. Frames are one physics step long.
#include <nlohmann/json.hpp>

#include "engine/navigation/NavMesh.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/LineRenderer.hpp"
#include "game/player/NavmeshPathDraw.hpp"
#include "game/player/VanController.hpp"
#include "tests/game/player/PlayerControllerWorld.hpp"

namespace van_test {

inline nlohmann::json groundObject() {
    return {{"name", "Ground"},
            {"transform", {{"position", {0, -0.1, 20}}}},
            {"components", {{{"type", "BoxCollider"}, {"fields", {{"size", {40, 0.2, 80}}}}},
                            {{"type", "NavMeshSource"}, {"fields", {{"walkable", true}}}}}}};
}

inline nlohmann::json vanObject(const nlohmann::json& fields = nlohmann::json::object()) {
    nlohmann::json van = {
        {"animator", {{"ref", "Van/Body"}}}, {"door", {{"ref", "Van/DoorPoint"}}}, {"distanceToOpenDoor", 6},
        {"navmeshPathDraw", {{"ref", "Van"}}}, {"steeringSpeed", 2},
        {"pos", {{{"ref", "Van/Drop 1"}}, {{"ref", "Van/Drop 2"}}}},
        {"DeathAnimator", {{"ref", "Van/Body/Wreck"}}}, {"fire", {{"ref", "Van/Fire"}}},
    };
    van.merge_patch(fields);
    return {
        {"name", "Van"},
        {"transform", {{"position", {0, 0.02, 8}}}},
        {"components",
         {{{"type", "Rigidbody"}, {"fields", {{"mass", 20000}, {"drag", 2}, {"sidewaysDrag", 12}, {"freezeRotationX", true}, {"freezeRotationY", true}, {"freezeRotationZ", true}}}},
          {{"type", "BoxCollider"}, {"fields", {{"center", {0, 1.17, 0}}, {"size", {2.4, 2.3, 5.2}}}}},
          {{"type", "LineRenderer"}},
          {{"type", "NavmeshPathDraw"}, {"fields", {{"groundLayers", {"Default"}}}}},
          {{"type", "VanController"}, {"fields", van}}}},
        {"children",
         {{{"name", "Body"},
           {"components", {{{"type", "Animator"}}}},
           {"children", {{{"name", "Door"}, {"components", {{{"type", "SlidingDoor"}}}}},
                         {{"name", "Wreck"}, {"components", {{{"type", "Animator"}, {"enabled", false}}}}}}}},
          {{"name", "DoorPoint"}, {"transform", {{"position", {-2.2, 0, 0.5}}}}},
          {{"name", "Drop 1"}, {"transform", {{"position", {-2.5, 0, 1.5}}}}},
          {{"name", "Drop 2"}, {"transform", {{"position", {-2.5, 0, -0.5}}}}},
          {{"name", "Fire"}, {"active", false}}}},
    };
}

struct VanWorld : boss_test::BossWorld {
    explicit VanWorld(const nlohmann::json& extra = nlohmann::json::array(), const nlohmann::json& vanFields = nlohmann::json::object())
        : BossWorld(objects(extra, vanFields)) {
        world().service<eng::NavMesh>().build();
    }

    static nlohmann::json objects(const nlohmann::json& extra, const nlohmann::json& vanFields) {
        nlohmann::json all = nlohmann::json::array({groundObject(), boss_test::bossObject(), boss_test::rigObject(), vanObject(vanFields)});
        for (const auto& o : extra) all.push_back(o);
        return all;
    }

    VanController& van() const { return *VanController::instance; }
    eng::Rigidbody& vanBody() const { return *van().getComponent<eng::Rigidbody>(); }
    NavmeshPathDraw& route() const { return *van().navmeshPathDraw; }
    eng::LineRenderer& line() const { return *route().lr; }

    // The boss aboard and the van in the driving state, as after the crew has boarded.
    void board() {
        boss().SetOutMansion();
        for (int i = 0; i < 400 && boss().onFoot; ++i) steps();
        van()._vanState = VanController::VanState::drving;
    }
};

} // namespace van_test
