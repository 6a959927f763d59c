#include "app/window/FigureModel.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/animation/Animator.hpp"

namespace {

constexpr float kFlinchSeconds = 0.45f;   // a "damage" trigger alone: one quick flinch

float unit(float v) { return std::clamp(v, 0.0f, 1.0f); }
float signedUnit(float v) { return std::clamp(v, -1.0f, 1.0f); }

} // namespace

PoseInputs readPose(const eng::Figure& figure, double now) {
    PoseInputs p;
    if (const eng::Animator* a = figure.animator()) {
        p.walk = a->getBool("walk");
        p.run = a->getBool("run");
        p.sprint = a->getBool("sprint");
        p.aim = a->getBool("aggressive") ? 1.0f : unit(a->getLayerWeight(1));
        p.aimVertical = signedUnit(a->getFloat("aim_vertical"));
        p.aimHorizontal = signedUnit(a->getFloat("aim_horizontal"));
        p.fireWeight = unit(a->getLayerWeight(3));
        p.hurt = unit(a->getLayerWeight(2));
        p.hitAngle = signedUnit(a->getFloat("hit_angle"));
    }
    if (figure.wasHurt()) {
        const float t = float(now - figure.hurtAt()) / kFlinchSeconds;
        if (t >= 0 && t < 1) p.hurt = std::max(p.hurt, std::sin(t * glm::pi<float>()));
    }
    p.dead = figure.isDead();
    p.deathId = figure.deathId();
    p.deathTime = float(now - figure.diedAt());
    return p;
}

namespace {

glm::mat4 rotX(float degrees) { return glm::rotate(glm::mat4(1), glm::radians(degrees), glm::vec3(1, 0, 0)); }
glm::mat4 rotY(float degrees) { return glm::rotate(glm::mat4(1), glm::radians(degrees), glm::vec3(0, 1, 0)); }
glm::mat4 rotZ(float degrees) { return glm::rotate(glm::mat4(1), glm::radians(degrees), glm::vec3(0, 0, 1)); }
glm::mat4 move(glm::vec3 p) { return glm::translate(glm::mat4(1), p); }
glm::mat4 scale(glm::vec3 s) { return glm::scale(glm::mat4(1), s); }

// A limb hanging from a joint: a capsule of the given length and thickness, turned by `swing`.
glm::mat4 limb(const glm::mat4& joint, float length, float thickness) {
    return joint * move({0, -length / 2, 0}) * scale({thickness, length / 2, thickness});
}

struct Gait {
    float swing = 0;   // degrees of the legs' and arms' swing now
    float bob = 0;     // height of the body's bounce now, for a figure 1.8 tall
    float lean = 0;    // degrees forward
};

// The walk cycle: legs and arms swing in opposite phase; running swings further and faster and leans
// the body into the run, sprinting more so.
Gait gait(const PoseInputs& pose, float time) {
    struct Cycle { float hz, swing, bob, lean; };
    const Cycle c = pose.sprint ? Cycle{3.1f, 66, 0.09f, 22} : pose.run ? Cycle{2.4f, 48, 0.06f, 12}
                  : pose.walk   ? Cycle{1.6f, 28, 0.03f, 3}  : Cycle{0, 0, 0, 0};
    const float phase = time * c.hz * glm::two_pi<float>();
    return {std::sin(phase) * c.swing, std::abs(std::cos(phase)) * c.bob, c.lean};
}

// The kick of the shots, 0..1: six shots a second, each a sharp rise and a slower fall.
float shotKick(float fireWeight, float time) {
    if (fireWeight <= 0) return 0;
    const float s = std::sin(time * 6 * glm::two_pi<float>());
    return fireWeight * (s > 0 ? s * s : 0.0f);
}

} // namespace

std::vector<FigurePart> buildFigure(const eng::Figure& f, const PoseInputs& input, float time) {
    PoseInputs pose = input;
    const float s = f.height / 1.8f;
    const float legLength = 0.82f * s, hipY = 0.86f * s, torsoLength = 0.58f * s;
    const float shoulderY = hipY + torsoLength - 0.06f * s, armLength = 0.62f * s;

    Gait g = gait(pose, time);
    // Dying: the figure turns about its feet until it lies on the ground, and does nothing else.
    glm::mat4 root(1);
    if (pose.dead) {
        const float t = std::clamp(pose.deathTime / 0.6f, 0.0f, 1.0f);
        const float fall = 90 * t * t;
        root = pose.deathId == 1 ? rotX(fall) : pose.deathId == 2 ? rotZ(fall) : rotX(-fall);
        g = {};
        pose.aim = pose.fireWeight = pose.hurt = 0;
    }
    const float kick = shotKick(pose.fireWeight, time);
    const float h = pose.hurt, side = pose.hitAngle;

    // The upper body: leaning into the gait, turned to the aim, jolted back by the shots, and
    // thrown back and twisted away from a hit.
    const glm::mat4 hips = root * move({0, hipY + g.bob * s, 0});
    const glm::mat4 body = hips * rotX(g.lean - 4 * kick - 20 * h) * rotY(50 * pose.aimHorizontal * pose.aim + 35 * side * h) *
                           rotZ(-14 * side * h);

    std::vector<FigurePart> parts;
    auto add = [&](eng::MeshShape shape, const glm::mat4& m, const eng::Color& c) { parts.push_back({shape, m, c}); };

    const float legGap = 0.11f * s, legThick = 0.17f * s;
    add(eng::MeshShape::Capsule, limb(hips * move({-legGap, 0, 0}) * rotX(-g.swing), legLength, legThick), f.trouserColor);
    add(eng::MeshShape::Capsule, limb(hips * move({legGap, 0, 0}) * rotX(g.swing), legLength, legThick), f.trouserColor);
    add(eng::MeshShape::Capsule, body * move({0, torsoLength / 2, 0}) * scale({0.36f * s, torsoLength / 2, 0.22f * s}),
        f.shirtColor);
    const glm::mat4 neck = body * move({0, torsoLength + 0.14f * s, 0}) * rotX(-18 * h);
    add(eng::MeshShape::Sphere, neck * scale(glm::vec3(0.26f * s)), f.skinColor);
    add(eng::MeshShape::Sphere, neck * move({0, 0.05f * s, -0.02f * s}) * scale({0.27f * s, 0.2f * s, 0.27f * s}),
        f.hairColor);

    // Arms: swinging against the legs, or raised forward to aim (higher or lower with the aim),
    // the gun arm also for the shots, kicking up with each; a hit throws them out.
    const float pitch = -35 * pose.aimVertical;
    const float raise = std::max(pose.aim, pose.fireWeight);
    const float rightAngle = glm::mix(g.swing, -88 + pitch, raise) - 22 * kick;
    const float leftAngle = glm::mix(-g.swing, -75 + pitch, pose.aim);
    const float armThick = 0.12f * s, shoulderX = 0.24f * s;
    const glm::mat4 rightShoulder = body * move({shoulderX - 0.04f * s * raise, shoulderY - hipY, 0}) * rotX(rightAngle) *
                                    rotZ(-10 * raise + 50 * h);
    const glm::mat4 leftShoulder = body * move({-shoulderX, shoulderY - hipY, 0}) * rotX(leftAngle) * rotZ(25 * pose.aim - 50 * h);
    add(eng::MeshShape::Capsule, limb(rightShoulder, armLength, armThick), f.shirtColor);
    add(eng::MeshShape::Capsule, limb(leftShoulder, armLength, armThick), f.shirtColor);
    add(eng::MeshShape::Sphere, rightShoulder * move({0, -armLength, 0}) * scale(glm::vec3(0.11f * s)), f.skinColor);
    add(eng::MeshShape::Sphere, leftShoulder * move({0, -armLength, 0}) * scale(glm::vec3(0.11f * s)), f.skinColor);
    if (f.holdsGun) {
        const glm::mat4 gun = rightShoulder * move({0, -armLength - 0.04f * s, 0.06f * s});
        add(eng::MeshShape::Box, gun * scale({0.05f * s, 0.22f * s, 0.1f * s}), eng::Color{0.08f, 0.08f, 0.09f, 1});
        if (kick > 0.3f)
            add(eng::MeshShape::Sphere, gun * move({0, -0.2f * s, 0}) * scale(glm::vec3(0.16f * s * kick)),
                eng::Color{1, 0.8f, 0.25f, 1});
    }
    return parts;
}
