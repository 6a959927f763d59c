// "camera": the rig's step of the playing placements, what it follows and where it and the camera are.
#include "app/report/ReportSection.hpp"
#include "engine/render/Camera.hpp"
#include "game/presentation/CameraHolder.hpp"

static nlohmann::json cameraSection(GameSession&) {
    const CameraHolder* rig = CameraHolder::instance;
    if (!rig) return nullptr;
    nlohmann::json j = {
        {"step", rig->playingTransformState.stepCount},
        {"target", rig->target ? nlohmann::json(rig->target->gameObject().name()) : nlohmann::json()},
        {"position", jsonVec(rig->transform().position())},
    };
    if (rig->mainCamera) {
        j["cameraPosition"] = jsonVec(rig->mainCamera->transform().position());
        j["fieldOfView"] = rig->mainCamera->fieldOfView;
    }
    return j;
}

GETAWAY_REPORT_SECTION("camera", cameraSection);
