#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "app/window/SceneRenderer.hpp"

namespace {

// A camera at the origin looking forward and `pitch` degrees down, turned `roll` degrees about its
// axis, `fov` degrees high.
glm::mat4 viewProj(float pitch, float fov, float aspect, float roll = 0) {
    const float p = glm::radians(pitch);
    const glm::mat4 look = glm::lookAt(glm::vec3(0), glm::vec3(0, -std::sin(p), std::cos(p)), glm::vec3(0, 1, 0));
    const glm::mat4 view = glm::rotate(glm::mat4(1), glm::radians(roll), glm::vec3(0, 0, 1)) * look;
    return glm::perspective(glm::radians(fov), aspect, 0.3f, 300.0f) * view;
}

// The sky fades from the horizon to its ground colour a third of the way down: a view that looks
// lower everywhere sees none of the fade, and is drawn over a clear of the ground colour.
TEST(SceneRendererSky, TheFadeIsDrawnWhereverAnyPartOfTheViewReachesIt) {
    struct Case { float pitch, fov, aspect, roll; bool fades; const char* what; };
    const float portrait = 720.0f / 1280, landscape = 1280.0f / 720;
    const Case cases[] = {
        {54, 56, portrait, 0, false, "playing, inside the mansion"},
        {53, 62, portrait, 0, false, "playing in the van: the top corners just below the fade"},
        {53, 62, landscape, 0, true, "the same held sideways: the top corners reach into it"},
        {30, 50, portrait, 0, true, "won: closer and lower, the horizon in view"},
        {90, 60, portrait, 0, false, "straight down"},
        {-10, 60, portrait, 0, true, "looking up"},
        {53, 62, portrait, 20, true, "the same tilted by a shake: one top corner rises into it"},
    };
    for (const Case& c : cases) EXPECT_EQ(skyFadesInView(viewProj(c.pitch, c.fov, c.aspect, c.roll)), c.fades) << c.what;
}

} // namespace
