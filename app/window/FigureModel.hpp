#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Figure.hpp"
#include "engine/render/MeshRenderer.hpp"

// What a character's pose is made from: the animator parameters the game sets on it.
struct PoseInputs {
    bool walk = false;
    bool run = false;
    bool sprint = false;       // faster and further than a run, leaning hard into it
    float aim = 0;             // 0..1: both arms raised, pointing the gun forward
    float aimVertical = 0;     // -1..1: the aim down or up
    float aimHorizontal = 0;   // -1..1: the upper body turned left or right
    float fireWeight = 0;      // 0..1: the gun arm up, kicking with each shot
    float hurt = 0;            // 0..1: flinching from a hit
    float hitAngle = 0;        // -1..1: the side the hit came from
    bool dead = false;         // after the "death" trigger, until "reset"
    int deathId = 0;           // 0: falls backward, 1: forward, 2: to the side
    float deathTime = 0;       // seconds since the fall began
};

// The pose of a figure's character now, from its animator and the figure's own death and hit state.
PoseInputs readPose(const eng::Figure& figure, double now);

struct FigurePart {
    eng::MeshShape shape;
    glm::mat4 local;           // in the figure's object space (feet at the origin, facing +z)
    eng::Color color;
};

// The primitives of a figure in a pose at `time` seconds (the phase of the walk cycle and of the
// shots): legs, body, head, hair, right and left arm, right and left hand, then the gun and, during
// a shot, its muzzle flash.
std::vector<FigurePart> buildFigure(const eng::Figure& figure, const PoseInputs& pose, float time);
