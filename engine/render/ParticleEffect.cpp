#include "engine/render/ParticleEffect.hpp"

#include "engine/scene/Codec.hpp"
#include "engine/scene/World.hpp"

namespace eng {

float ParticleEffect::defaultDuration(ParticleKind k) {
    switch (k) {
    case ParticleKind::MuzzleFlash: return 0.06f;
    case ParticleKind::CashBurst: return 0.1f;
    case ParticleKind::Confetti: return 0.4f;
    case ParticleKind::Fire: return 2;
    }
    return 1;
}

float ParticleEffect::lifetime(ParticleKind k) {
    switch (k) {
    case ParticleKind::MuzzleFlash: return 0.08f;
    case ParticleKind::CashBurst: return 1.4f;
    case ParticleKind::Confetti: return 4.5f;
    case ParticleKind::Fire: return 0.9f;
    }
    return 1;
}

float ParticleEffect::emissionDuration() const { return duration > 0 ? duration : defaultDuration(kind); }

void ParticleEffect::play() {
    emitting_ = playing_ = true;
    age_ = 0;
    stoppedAt_ = emissionDuration();
    ++playCount_;
}

void ParticleEffect::stop() {
    if (!emitting_) return;
    emitting_ = false;
    stoppedAt_ = age_;
}

void ParticleEffect::onEnable() {
    const bool wasGhost = leavingGhost();   // coming back from a ghost carries on, not again
    Renderer::onEnable();
    if (playOnAwake && !wasGhost) play();
}

void ParticleEffect::onFrame() {
    if (!playing_) return;
    age_ += world().time().deltaTime;
    if (emitting_ && !loop && age_ >= stoppedAt_) emitting_ = false;
    // A looping effect's particles are born up to now; a burst keeps the end play() gave it, so
    // that it emits for its whole duration and not for one frame.
    if (emitting_ && loop) stoppedAt_ = age_;
    if (!emitting_ && age_ >= stoppedAt_ + lifetime(kind)) playing_ = false;
}

} // namespace eng

GETAWAY_ENUM(eng::ParticleKind, "MuzzleFlash", "CashBurst", "Confetti", "Fire");

GETAWAY_COMPONENT_NAMED(eng::ParticleEffect, "ParticleEffect",
    field("kind", &eng::ParticleEffect::kind),
    field("color", &eng::ParticleEffect::color),
    field("playOnAwake", &eng::ParticleEffect::playOnAwake),
    field("loop", &eng::ParticleEffect::loop),
    field("duration", &eng::ParticleEffect::duration, range(0, 3600)),
    field("size", &eng::ParticleEffect::size, range(0.01, 1000)),
    op("Play", &eng::ParticleEffect::play),
    op("Stop", &eng::ParticleEffect::stop));
