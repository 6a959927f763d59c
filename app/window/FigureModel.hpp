#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Figure.hpp"
#include "engine/render/MeshRenderer.hpp"

// What a character's pose is made from: the animator parameters the game sets on it.
struct PoseInputs {
    bool walk = false;
    bool run = false;
    bool aggressive = false;   // aiming: both arms up, pointing the gun forward
    float fireWeight = 0;      // 0..1, the recoil of the firing layer
    bool dead = false;         // after the "death" trigger, until "reset"
    int deathId = 0;           // 0: falls backward, 1: forward, 2: to the side
    float deathTime = 0;       // seconds since the fall began
};

// Reads the pose of a figure's character from its animator.
//
// SEAM: the engine's animator (engine/animation/Animator) is being written; until it exists every
// figure stands in the neutral pose. When it lands, read "walk", "run", "aggressive", the weight of
// layer 3 (fire), the "death" trigger with "death_id" and the "reset" trigger from the Animator on
// the figure's object or its nearest ancestor, here and only here.
PoseInputs readPose(const eng::Figure& figure);

struct FigurePart {
    eng::MeshShape shape;
    glm::mat4 local;           // in the figure's object space (feet at the origin, facing +z)
    eng::Color color;
};

// The primitives of a figure in a pose at `time` seconds (the phase of the walk cycle).
std::vector<FigurePart> buildFigure(const eng::Figure& figure, const PoseInputs& pose, float time);
