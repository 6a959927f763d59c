#pragma once
#include <cstdint>

#include "engine/scene/Color.hpp"
#include "engine/render/Renderer.hpp"

namespace eng {

enum class ParticleKind { MuzzleFlash, CashBurst, Confetti, Fire };

// A particle effect at its object. The component keeps only the play state and the effect's age;
// the particles themselves are a pure function of the kind, the age and the play count, so that
// drawing them draws no random numbers and a headless run is the same game as a windowed one.
class ParticleEffect : public Renderer {
public:
    ParticleKind kind = ParticleKind::MuzzleFlash;
    Color color;                 // tint over the kind's own colours
    bool playOnAwake = true;     // play each time the object becomes active
    bool loop = false;           // emit until stopped
    float duration = 0;          // seconds of emission; 0: the kind's own (see defaultDuration)
    float size = 1;              // scale of the particles and of the spread

    void play();                 // starts again from the beginning
    void stop();                 // stops emitting; live particles finish their lives
    bool isEmitting() const { return emitting_; }
    bool isPlaying() const { return playing_; }   // emitting, or particles still alive
    float age() const { return age_; }            // seconds since play(), scaled time
    float stoppedAt() const { return stoppedAt_; }   // age at which emission ended (or will)
    std::uint32_t playCount() const { return playCount_; }

    float emissionDuration() const;
    static float defaultDuration(ParticleKind k);
    static float lifetime(ParticleKind k);       // seconds one particle lives

protected:
    void onEnable() override;
    void onFrame() override;

private:
    bool emitting_ = false;
    bool playing_ = false;
    float age_ = 0;
    float stoppedAt_ = 0;
    std::uint32_t playCount_ = 0;
};

} // namespace eng
