#include "engine/audio/SoundSynth.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kSeamSeconds = 0.05f;

// Softens the jump of a square or saw wave at phase p, for a wave advancing dp per sample, so that
// high notes do not fold back as harsh overtones (the polynomial band-limited step).
float polyBlep(float p, float dp) {
    if (p < dp) {
        const float x = p / dp;
        return x + x - x * x - 1;
    }
    if (p > 1 - dp) {
        const float x = (p - 1) / dp;
        return x * x + x + x + 1;
    }
    return 0;
}

// xorshift32: a fixed noise sequence per voice.
float nextNoise(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state) / 2147483648.0f - 1.0f;
}

} // namespace

float SoundClip::peak() const {
    float p = 0;
    for (float s : samples) p = std::max(p, std::fabs(s));
    return p;
}

float SoundClip::rms() const {
    if (samples.empty()) return 0;
    double sum = 0;
    for (float s : samples) sum += double(s) * s;
    return float(std::sqrt(sum / double(samples.size())));
}

float SynthPatch::seconds() const {
    if (loop) return loopSeconds;
    float end = 0;
    for (const SynthVoice& v : voices) end = std::max(end, v.start + v.seconds());
    return end;
}

SoundClip SoundSynth::render(const SynthPatch& patch, int sampleRate) {
    SoundClip clip;
    clip.sampleRate = sampleRate;
    clip.loops = patch.loop;
    const std::size_t length = std::size_t(std::ceil(patch.seconds() * float(sampleRate)));
    // A loop is rendered a little longer than one turn: the extra is folded into its start.
    const std::size_t seam = patch.loop ? std::min(length / 4, std::size_t(kSeamSeconds * float(sampleRate))) : 0;
    clip.samples.assign(length + seam, 0.0f);
    for (const SynthVoice& v : patch.voices) addVoice(v, sampleRate, clip.samples);
    if (patch.loop) crossFadeSeam(clip.samples, length);
    const float loudest = clip.peak();
    if (loudest > 0)
        for (float& s : clip.samples) s *= patch.peak / loudest;
    return clip;
}

void SoundSynth::addVoice(const SynthVoice& v, int sampleRate, std::vector<float>& mix) {
    const float rate = float(sampleRate);
    const float length = v.seconds();
    const auto first = std::size_t(std::max(0.0f, v.start) * rate);
    const std::size_t count = std::min(mix.size() - std::min(mix.size(), first), std::size_t(length * rate) + 1);
    const float slide = v.frequencyEnd > 0 && v.frequency > 0 ? std::log(v.frequencyEnd / v.frequency) : 0.0f;
    const float lowPass = v.lowPassHz > 0 ? 1 - std::exp(-kTwoPi * v.lowPassHz / rate) : 1.0f;
    std::uint32_t noiseState = v.seed ? v.seed : 1;
    float noise = nextNoise(noiseState);
    float phase = 0, filtered = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = float(i) / rate;
        float f = v.frequency * (slide != 0 ? std::exp(slide * t / length) : 1.0f);
        if (v.vibratoDepth > 0) f *= 1 + v.vibratoDepth * std::sin(kTwoPi * v.vibratoHz * t);
        const float dp = std::min(f / rate, 0.5f);
        float x = 0;
        switch (v.wave) {
        case SynthVoice::Wave::Sine: x = std::sin(kTwoPi * phase); break;
        case SynthVoice::Wave::Triangle: x = 4 * std::fabs(phase - 0.5f) - 1; break;
        case SynthVoice::Wave::Square: {
            const float duty = std::clamp(v.duty, 0.05f, 0.95f);
            // Less its mean, so that a narrow pulse does not push the whole sound off centre.
            x = (phase < duty ? 1.0f : -1.0f) + polyBlep(phase, dp) - polyBlep(std::fmod(phase + 1 - duty, 1.0f), dp) -
                (2 * duty - 1);
            break;
        }
        case SynthVoice::Wave::Saw: x = 2 * phase - 1 - polyBlep(phase, dp); break;
        case SynthVoice::Wave::Noise: x = noise; break;
        }
        phase += dp;
        if (phase >= 1) {
            phase -= 1;
            noise = nextNoise(noiseState);
        }
        filtered += lowPass * (x - filtered);
        mix[first + i] += filtered * envelope(v, t) * v.level;
    }
}

float SoundSynth::envelope(const SynthVoice& v, float t) {
    if (t < v.attack) return t / v.attack;
    t -= v.attack;
    if (t < v.hold) return 1;
    t -= v.hold;
    if (v.release <= 0 || t >= v.release) return 0;
    const float left = 1 - t / v.release;
    return left * left;
}

void SoundSynth::crossFadeSeam(std::vector<float>& samples, std::size_t loopLength) {
    // What follows the turn's last sample is rendered past it; fading that into the first samples
    // makes the start continue the end.
    const std::size_t seam = samples.size() - loopLength;
    for (std::size_t i = 0; i < seam; ++i) {
        const float w = float(i) / float(seam);
        samples[i] = samples[i] * w + samples[loopLength + i] * (1 - w);
    }
    samples.resize(loopLength);
}

} // namespace eng
