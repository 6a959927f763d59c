#include "app/window/FigureModel.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/animation/Animator.hpp"

PoseInputs readPose(const eng::Figure& figure, double now) {
    PoseInputs p;
    if (const eng::Animator* a = figure.animator()) {
        p.walk = a->getBool("walk");
        p.run = a->getBool("run") || a->getBool("sprint");
        p.aggressive = a->getBool("aggressive") || a->getLayerWeight(1) > 0.5f || a->getLayerWeight(2) > 0.5f;
        p.fireWeight = std::clamp(a->getLayerWeight(3), 0.0f, 1.0f);
    }
    p.dead = figure.isDead();
    p.deathId = figure.deathId();
    p.deathTime = float(now - figure.diedAt());
    return p;
}

namespace {

glm::mat4 rotX(float degrees) { return glm::rotate(glm::mat4(1), glm::radians(degrees), glm::vec3(1, 0, 0)); }
glm::mat4 rotZ(float degrees) { return glm::rotate(glm::mat4(1), glm::radians(degrees), glm::vec3(0, 0, 1)); }
glm::mat4 move(glm::vec3 p) { return glm::translate(glm::mat4(1), p); }
glm::mat4 scale(glm::vec3 s) { return glm::scale(glm::mat4(1), s); }

// A limb hanging from a joint: a capsule of the given length and thickness, turned by `swing`.
glm::mat4 limb(const glm::mat4& joint, float length, float thickness) {
    return joint * move({0, -length / 2, 0}) * scale({thickness, length / 2, thickness});
}

} // namespace

std::vector<FigurePart> buildFigure(const eng::Figure& f, const PoseInputs& pose, float time) {
    const float s = f.height / 1.8f;
    const float legLength = 0.82f * s, hipY = 0.86f * s, torsoLength = 0.58f * s;
    const float shoulderY = hipY + torsoLength - 0.06f * s, armLength = 0.62f * s;

    // The walk cycle: legs and arms swing in opposite phase; running swings further and faster and
    // leans the body into the run.
    float swing = 0, bob = 0, lean = 0;
    if (pose.run || pose.walk) {
        const float hz = pose.run ? 2.4f : 1.6f;
        const float phase = time * hz * glm::two_pi<float>();
        swing = std::sin(phase) * (pose.run ? 48.0f : 28.0f);
        bob = std::abs(std::cos(phase)) * (pose.run ? 0.06f : 0.03f) * s;
        lean = pose.run ? 12 : 3;
    }

    // Dying: the figure turns about its feet until it lies on the ground.
    glm::mat4 root(1);
    if (pose.dead) {
        const float t = std::clamp(pose.deathTime / 0.6f, 0.0f, 1.0f);
        const float fall = 90 * t * t;
        root = pose.deathId == 1 ? rotX(fall) : pose.deathId == 2 ? rotZ(fall) : rotX(-fall);
        swing = bob = lean = 0;
    }
    const glm::mat4 hips = root * move({0, hipY + bob, 0});
    const glm::mat4 body = hips * rotX(lean);

    std::vector<FigurePart> parts;
    auto add = [&](eng::MeshShape shape, const glm::mat4& m, const eng::Color& c) { parts.push_back({shape, m, c}); };

    const float legGap = 0.11f * s, legThick = 0.17f * s;
    add(eng::MeshShape::Capsule, limb(hips * move({-legGap, 0, 0}) * rotX(-swing), legLength, legThick), f.trouserColor);
    add(eng::MeshShape::Capsule, limb(hips * move({legGap, 0, 0}) * rotX(swing), legLength, legThick), f.trouserColor);
    add(eng::MeshShape::Capsule, body * move({0, torsoLength / 2, 0}) * scale({0.36f * s, torsoLength / 2, 0.22f * s}),
        f.shirtColor);
    const glm::mat4 neck = body * move({0, torsoLength + 0.14f * s, 0});
    add(eng::MeshShape::Sphere, neck * scale(glm::vec3(0.26f * s)), f.skinColor);
    add(eng::MeshShape::Sphere, neck * move({0, 0.05f * s, -0.02f * s}) * scale({0.27f * s, 0.2f * s, 0.27f * s}),
        f.hairColor);

    // Arms: swinging against the legs, or both raised forward to aim, with a kick while firing.
    const float recoil = pose.aggressive ? 8 * pose.fireWeight * (0.5f + 0.5f * std::sin(time * 40)) : 0;
    const float rightAngle = pose.aggressive ? -88 + recoil : swing;
    const float leftAngle = pose.aggressive ? -75 : -swing;
    const float armThick = 0.12f * s, shoulderX = 0.24f * s;
    const glm::mat4 rightShoulder = body * move({shoulderX - (pose.aggressive ? 0.04f * s : 0), shoulderY - hipY, 0}) *
                                    rotX(rightAngle) * (pose.aggressive ? rotZ(-10) : glm::mat4(1));
    const glm::mat4 leftShoulder = body * move({-shoulderX, shoulderY - hipY, 0}) * rotX(leftAngle) *
                                   (pose.aggressive ? rotZ(25) : glm::mat4(1));
    add(eng::MeshShape::Capsule, limb(rightShoulder, armLength, armThick), f.shirtColor);
    add(eng::MeshShape::Capsule, limb(leftShoulder, armLength, armThick), f.shirtColor);
    add(eng::MeshShape::Sphere, rightShoulder * move({0, -armLength, 0}) * scale(glm::vec3(0.11f * s)), f.skinColor);
    add(eng::MeshShape::Sphere, leftShoulder * move({0, -armLength, 0}) * scale(glm::vec3(0.11f * s)), f.skinColor);
    if (f.holdsGun)
        add(eng::MeshShape::Box, rightShoulder * move({0, -armLength - 0.04f * s, 0.06f * s}) * scale({0.05f * s, 0.22f * s, 0.1f * s}),
            eng::Color{0.08f, 0.08f, 0.09f, 1});
    return parts;
}
