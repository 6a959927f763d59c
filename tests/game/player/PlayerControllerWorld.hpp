#pragma once
// A small level for the tests of the boss, the level controller and the camera rig: GameManager and
// SaveManager, a boss with a body, a capsule, a holder with the animated model and his input set, and
// a camera rig whose camera is its child. Frames are one physics step long.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/Animator.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/Camera.hpp"
#include "game/player/PlayerController.hpp"
#include "game/presentation/CameraHolder.hpp"
#include "tests/game/state/StateWorld.hpp"

namespace boss_test {

// The boss: walking 3, running 5 (the speeds inside the mansion), turn factor 10 a second.
inline nlohmann::json bossObject(const nlohmann::json& fields = nlohmann::json::object()) {
    nlohmann::json controller = {
        {"WalkingSpeed", 3}, {"RunningSpeed", 5}, {"rotationSpeed", 10},
        {"characterHolder", {{"ref", "Boss/Holder"}}}, {"Rb", {{"ref", "Boss"}}},
        {"playerInput", {{"ref", "Boss"}}}, {"animator", {{"ref", "Boss/Holder/Model"}}},
    };
    controller.merge_patch(fields);
    return {
        {"name", "Boss"},
        {"components",
         {{{"type", "PlayerController"}, {"fields", controller}},
          {{"type", "Rigidbody"}, {"fields", {{"useGravity", false}, {"freezeRotationX", true}, {"freezeRotationY", true}, {"freezeRotationZ", true}}}},
          {{"type", "CapsuleCollider"}, {"fields", {{"center", {0, 0.9, 0}}, {"radius", 0.35}, {"height", 1.8}}}},
          {{"type", "InputActionSet"}, {"fields", {{"actions", {{{"name", "Move"}, {"bindings", {eng::Input::kLeftStickPath}}}}}}}}}},
        {"children", {{{"name", "Holder"}, {"children", {{{"name", "Model"}, {"components", {{{"type", "Animator"}}}}}}}}}},
    };
}

// A rig with three playing steps (0 on foot, 1 in the van, 2 in the mansion) and one step for each
// other record; `holder` is merged over its CameraHolder fields.
inline nlohmann::json rigObject(const nlohmann::json& holder = nlohmann::json::object()) {
    auto record = [](const char* label, int step, std::vector<std::vector<float>> pos, std::vector<std::vector<float>> rot,
                     std::vector<float> fov, std::vector<float> smooth) {
        return nlohmann::json{{"cameraState", label}, {"stepCount", step}, {"positionSteps", pos},
                              {"rotationSteps", rot}, {"fieldOfViewSteps", fov}, {"smoothTimes", smooth}};
    };
    nlohmann::json fields = {
        {"mainCamera", {{"ref", "Rig/Camera"}}},
        {"isFollowing", true},
        {"followingSmoothTime", 0.25},
        {"playingTransformState", record("Playing", 2, {{0, 10, -8}, {0, 20, -16}, {0, 6, -5}}, {{50, 0, 0}, {45, 0, 0}, {55, 0, 0}}, {55, 65, 45}, {50, 50, 50})},
        {"eolTransformState", record("Eol", 0, {{1, 7, -7}}, {{40, 0, 0}}, {50}, {50})},
        {"winningTransformState", record("Winning", 0, {{2, 5, -6}}, {{30, 0, 0}}, {48}, {50})},
        {"losingTransformState", record("Losing", 0, {{3, 16, -6}}, {{70, 0, 0}}, {58}, {50})},
    };
    fields.merge_patch(holder);
    return {
        {"name", "Rig"},
        {"components", {{{"type", "CameraHolder"}, {"fields", fields}}}},
        {"children", {{{"name", "Camera"}, {"transform", {{"position", {0, 3, -3}}, {"rotation", {20, 0, 0}}}},
                       {"components", {{{"type", "Camera"}, {"fields", {{"fieldOfView", 60}}}}}}}}},
    };
}

struct BossWorld {
    std::unique_ptr<state_test::StateWorld> state;

    // `objects` go into the scene beside GameManager and SaveManager. With `open`, the level counts as
    // loaded with game input on, as the level controller leaves it.
    explicit BossWorld(const nlohmann::json& objects = nlohmann::json::array({bossObject()}), bool open = true,
                       const std::string& gameFields = "{}") {
        state = std::make_unique<state_test::StateWorld>(state_test::stateScene(gameFields, "{}", objects.dump()), false);
        steps(1);
        if (open) {
            gm().hasLoadedLevel = true;
            gm().gameInputEnabled = true;
        }
    }

    eng::World& world() const { return *state->world; }
    GameManager& gm() const { return *GameManager::instance; }
    PlayerController& boss() const { return *PlayerController::instance; }
    CameraHolder& rig() const { return *CameraHolder::instance; }
    eng::Animator& animator() const { return *boss().animator; }
    eng::Rigidbody& body() const { return *boss().Rb; }
    eng::Transform& holder() const { return *boss().characterHolder; }
    eng::Transform& camera() const { return rig().mainCamera->transform(); }
    const std::vector<eng::AnalyticsEvent>& events() const { return state->events; }

    void stick(float x, float y) { world().service<eng::Input>().publish(eng::Input::kLeftStickPath, {x, y}); }
    void steps(int n = 1) {
        for (int i = 0; i < n; ++i) world().frame(eng::Time::kFixedStep);
    }
};

} // namespace boss_test
