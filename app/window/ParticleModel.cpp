#include "app/window/ParticleModel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/gtc/constants.hpp>

namespace {

// A well-mixed integer hash (lowbias32), turned into [0, 1).
float unit(std::uint32_t a, std::uint32_t b, std::uint32_t salt) {
    std::uint32_t x = a * 0x9E3779B9u ^ (b + 0x7F4A7C15u) * 0x85EBCA6Bu ^ salt * 0xC2B2AE35u;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return float(x >> 8) / float(1u << 24);
}

struct Kind {
    float rate;        // particles per second of emission (bursts: all within their short duration)
    float speedMin, speedMax;
    float spread;      // sideways speed as a fraction of the speed
    glm::vec3 direction;
    float gravity;
    float sizeStart, sizeEnd;
    bool glow;
};

Kind kindOf(eng::ParticleKind k) {
    switch (k) {
    case eng::ParticleKind::MuzzleFlash: return {120, 3, 7, 0.25f, {0, 0, 1}, 0, 0.35f, 0.08f, true};
    case eng::ParticleKind::CashBurst: return {300, 5, 8, 0.6f, {0, 1, 0}, -12, 0.32f, 0.28f, false};
    case eng::ParticleKind::Confetti: return {320, 5, 8, 1.4f, {0, 1, 0}, -4.5f, 0.22f, 0.2f, false};
    case eng::ParticleKind::Fire: return {45, 1.2f, 2.4f, 0.25f, {0, 1, 0}, 0.5f, 0.7f, 0.15f, true};
    }
    return {};
}

// Paper in air: a fast throw that the air brakes within half a second, then a slow flutter down at
// about 2 units a second, swaying as it falls, until it lies on the ground (y 0). Closed form of
// linear drag, so that a piece's place is a function of its age alone.
glm::vec3 confettiOffset(const glm::vec3& origin, const glm::vec3& velocity, float gravity, float t, std::uint32_t i,
                         std::uint32_t play) {
    constexpr float kDrag = 2.2f;
    const float terminal = -gravity / kDrag;
    const float braked = (1 - std::exp(-kDrag * t)) / kDrag;   // the integral of e^(-kt)
    glm::vec3 offset(velocity.x * braked, (velocity.y + terminal) * braked - terminal * t, velocity.z * braked);
    const float swayAngle = unit(i, play, 6) * glm::two_pi<float>();
    const float sway = 0.35f * std::sin(t * (7 + 5 * unit(i, play, 9)) + swayAngle) * std::min(1.0f, t);
    offset += glm::vec3(std::cos(swayAngle), 0, std::sin(swayAngle)) * sway;
    offset.y = std::max(offset.y, 0.03f - origin.y);
    return offset;
}

eng::Color tint(eng::Color c, const eng::Color& t) { return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a}; }

eng::Color colorOf(eng::ParticleKind k, std::uint32_t i, std::uint32_t play, float life) {
    switch (k) {
    case eng::ParticleKind::MuzzleFlash: return {1, 0.85f, 0.4f, 1 - life};
    case eng::ParticleKind::CashBurst: {
        const float shade = 0.8f + 0.2f * unit(i, play, 7);
        return {0.35f * shade, 0.8f * shade, 0.35f * shade, life > 0.8f ? (1 - life) * 5 : 1};
    }
    case eng::ParticleKind::Confetti: {
        static const eng::Color palette[] = {{0.95f, 0.25f, 0.3f, 1}, {1, 0.85f, 0.2f, 1}, {0.25f, 0.55f, 1, 1},
                                             {0.3f, 0.85f, 0.4f, 1},  {0.95f, 0.45f, 0.85f, 1}};
        eng::Color c = palette[std::min(4, int(unit(i, play, 8) * 5))];
        c.a = life > 0.85f ? (1 - life) / 0.15f : 1;
        return c;
    }
    case eng::ParticleKind::Fire: {
        // Yellow at the base, through orange to a faint red as it rises.
        const glm::vec3 hot(1, 0.65f, 0.15f), cool(0.85f, 0.15f, 0.02f);
        const glm::vec3 c = glm::mix(hot, cool, life);
        return {c.r, c.g, c.b, (1 - life) * 0.45f};
    }
    }
    return {};
}

} // namespace

void collectParticles(const eng::ParticleEffect& e, const glm::mat4& placement, std::vector<ParticleSprite>& out) {
    if (!e.isPlaying()) return;
    const Kind k = kindOf(e.kind);
    const float lifetime = eng::ParticleEffect::lifetime(e.kind);
    const float age = e.age();
    const std::uint32_t play = e.playCount();
    // Particle i is born at i / rate; those alive were born in (age - lifetime, min(age, end)].
    const float lastBirth = std::min(age, e.stoppedAt());
    const long first = std::max(0L, long(std::floor((age - lifetime) * k.rate)) + 1);
    const long last = long(std::floor(lastBirth * k.rate));
    const glm::vec3 origin(placement[3]);
    const glm::mat3 turn(placement);
    // The cone's axes across the kind's direction.
    const glm::vec3 side = std::abs(k.direction.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 u = glm::normalize(glm::cross(k.direction, side)), v = glm::cross(k.direction, u);
    for (long n = first; n <= last; ++n) {
        const auto i = std::uint32_t(n);
        const float t = age - float(n) / k.rate;
        if (t < 0 || t >= lifetime) continue;
        const float life = t / lifetime;
        // A direction in a cone around the kind's direction.
        const float a = unit(i, play, 1) * glm::two_pi<float>();
        const float r = std::sqrt(unit(i, play, 2)) * k.spread;
        const glm::vec3 dir = glm::normalize(k.direction + (u * std::cos(a) + v * std::sin(a)) * r);
        const float speed = glm::mix(k.speedMin, k.speedMax, unit(i, play, 3)) * e.size;
        const glm::vec3 offset = e.kind == eng::ParticleKind::Confetti
                                     ? confettiOffset(origin, turn * (dir * speed), k.gravity, t, i, play)
                                     : turn * (dir * speed * t) + glm::vec3(0, 0.5f * k.gravity * t * t, 0);
        ParticleSprite p;
        p.position = origin + offset;
        p.size = glm::mix(k.sizeStart, k.sizeEnd, life) * e.size;
        p.color = tint(colorOf(e.kind, i, play, life), e.color);
        p.spin = unit(i, play, 4) * 6.28f + t * (4 + 6 * unit(i, play, 5));
        p.glow = k.glow;
        out.push_back(p);
    }
}
