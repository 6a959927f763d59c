#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/ParticleEffect.hpp"

struct ParticleSprite {
    glm::vec3 position;        // world space
    float size;                // edge length, world units
    eng::Color color;
    float spin;                // radians, for the flat pieces (cash, confetti)
    bool glow;                 // drawn additively as a soft disc (flash, fire); else a flat quad
};

// The live particles of an effect whose object sits at `placement` (world, without scale). Each
// particle's path is a fixed function of its index and the effect's play count, so nothing here
// draws random numbers.
void collectParticles(const eng::ParticleEffect& effect, const glm::mat4& placement, std::vector<ParticleSprite>& out);
