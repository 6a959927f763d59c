// "orbit": the orbit camera of a viewing scene: its distance and angles, where it looks, and what
// its animation operations have set on each character.
#include "app/GameSession.hpp"
#include "app/report/ReportSection.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/render/Figure.hpp"
#include "game/presentation/camera_gang.hpp"

// Captures what has been set on the orbit camera and its characters' animators, not what was
// drawn. orbitSection finds the camera in the world and passes each animator it holds through
// character(), which reads parameters by name and layer weights by index. Those names and indices
// must match the animator's setup: layer 1 is reported as aim, 2 as damage and 3 as fire.
static nlohmann::json character(const eng::Animator& a) {
    // Without a figure the character is reported as not dead.
    const auto* figure = a.gameObject().getComponentInChildren<eng::Figure>();
    return {
        {"name", a.gameObject().name()},
        {"walk", a.getBool("walk")},
        {"run", a.getBool("run")},
        {"sprint", a.getBool("sprint")},
        {"aim", a.getLayerWeight(1)},
        {"aimVertical", a.getFloat("aim_vertical")},
        {"aimHorizontal", a.getFloat("aim_horizontal")},
        {"damage", a.getLayerWeight(2)},
        {"fire", a.getLayerWeight(3)},
        {"deathId", a.getInteger("death_id")},
        {"dead", figure && figure->isDead()},
    };
}

static nlohmann::json orbitSection(GameSession& session) {
    const auto* orbit = session.world().findObjectOfType<camera_gang>();
    if (!orbit) return nullptr;
    nlohmann::json characters = nlohmann::json::array();
    // Empty references are left out, so positions here can shift against the camera's own list.
    for (const auto& a : orbit->animator)
        if (a) characters.push_back(character(*a));
    return {
        {"distance", orbit->Distance},
        {"pitch", orbit->Pitch},
        {"yaw", orbit->yaw},
        {"lookPoint", jsonVec(orbit->LookPoint)},
        {"cameraPosition", jsonVec(orbit->transform().position())},
        {"characters", characters},
        {"firing", orbit->firing},
        {"damage", orbit->damage},
    };
}

GETAWAY_REPORT_SECTION("orbit", orbitSection);
