#pragma once
#include <cstdint>
#include <vector>

#include "engine/audio/SoundClip.hpp"

namespace eng {

// One voice of a synthesized sound: a wave through an envelope, with an optional pitch slide,
// vibrato and a gentle low-pass.
struct SynthVoice {
    enum class Wave { Sine, Triangle, Square, Saw, Noise };

    Wave wave = Wave::Sine;
    float start = 0;           // seconds after the sound begins
    // Envelope: rises over `attack`, stays at full level for `hold`, dies away over `release`
    // (a quadratic fall, which sounds like a natural decay).
    float attack = 0.005f;
    float hold = 0.05f;
    float release = 0.1f;
    // Hz. The pitch slides exponentially from `frequency` to `frequencyEnd` over the voice's length;
    // 0 means no slide. For noise it is how often a new noise value is drawn.
    float frequency = 440;
    float frequencyEnd = 0;
    float level = 1;           // relative to the sound's other voices
    float duty = 0.5f;         // square waves: the part of a period spent high
    float vibratoHz = 0;       // frequency wobble: its rate, and its depth as a part of the frequency
    float vibratoDepth = 0;
    float lowPassHz = 0;       // a one-pole low-pass that takes the edge off square and noise; 0: none
    std::uint32_t seed = 1;    // of the voice's own noise sequence

    float seconds() const { return attack + hold + release; }
};

// A sound: voices mixed and scaled so that the loudest sample is `peak`. Keeping every sound at a
// chosen peak below full scale balances them against each other and rules out clipping.
struct SynthPatch {
    std::vector<SynthVoice> voices;
    float peak = 0.5f;
    // A loop plays `loopSeconds` over and over; its voices should hold for at least that long. The
    // end is cross-faded into the start so that the seam makes no click.
    bool loop = false;
    float loopSeconds = 1;

    float seconds() const;   // how long one play lasts: the end of the last voice, or one turn of a loop
};

// Renders patches into clips. Pure and deterministic: a patch always gives the same samples (noise
// comes from each voice's own seeded sequence, never from the world's random generator).
class SoundSynth {
public:
    static constexpr int kSampleRate = 22050;

    static SoundClip render(const SynthPatch& patch, int sampleRate = kSampleRate);

private:
    static void addVoice(const SynthVoice& voice, int sampleRate, std::vector<float>& mix);
    static float envelope(const SynthVoice& voice, float t);
    static void crossFadeSeam(std::vector<float>& samples, std::size_t loopLength);
};

} // namespace eng
