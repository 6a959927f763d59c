/*
 * Renders synthesizer patches and measures the resulting clips: length, peak, loudness, silent
 * ends and, for a loop, the seam. Patches run as a table through one set of checks, while the loop
 * has a test of its own. No device or world is needed, since the clips are judged by their samples
 * alone.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/audio/SoundSynth.hpp"

using eng::SoundSynth;
using eng::SynthPatch;
using eng::SynthVoice;
using Wave = SynthVoice::Wave;

namespace {

// The largest step between neighbouring samples.
float steepest(const std::vector<float>& s) {
    float step = 0;
    // Starting at 1 keeps s[i - 1] in range, and a clip of fewer than two samples yields 0.
    for (std::size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
    return step;
}

} // namespace

TEST(SoundSynth, EachWaveGivesASoundOfItsLengthAtItsPeakWithSilentEnds) {
    struct Case {
        const char* name;
        SynthPatch patch;
        float seconds;
    };
    // The expected length is the voice's stages added up: for the sine 0.01 + 0.1 + 0.09 = 0.2 s.
    // The chord also counts its 0.3 s of silent lead-in.
    const Case cases[] = {
        {"sine", {{{.wave = Wave::Sine, .attack = 0.01f, .hold = 0.1f, .release = 0.09f, .frequency = 440}}, 0.5f}, 0.2f},
        {"noise sliding down", {{{.wave = Wave::Noise, .attack = 0.001f, .hold = 0.01f, .release = 0.1f,
                                  .frequency = 9000, .frequencyEnd = 1000, .lowPassHz = 4000}}, 0.6f}, 0.111f},
        {"narrow square", {{{.wave = Wave::Square, .attack = 0.005f, .hold = 0.05f, .release = 0.1f, .frequency = 220,
                             .duty = 0.2f, .lowPassHz = 2000}}, 0.4f}, 0.155f},
        // Three loud voices at once would sum far past full scale: the mix is brought down to the peak.
        {"a late chord", {{{.wave = Wave::Saw, .start = 0.3f, .hold = 0.2f, .frequency = 262},
                           {.wave = Wave::Triangle, .start = 0.3f, .hold = 0.2f, .frequency = 330},
                           {.wave = Wave::Sine, .start = 0.3f, .hold = 0.2f, .frequency = 392}}, 0.7f}, 0.605f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.patch.seconds(), c.seconds, 1e-4f);
        const eng::SoundClip clip = SoundSynth::render(c.patch);
        EXPECT_EQ(clip.sampleRate, SoundSynth::kSampleRate);
        EXPECT_NEAR(clip.seconds(), c.seconds, 1.0f / float(clip.sampleRate));
        EXPECT_NEAR(clip.peak(), c.patch.peak, 1e-5f);
        // A loose floor: at peak 0.5 the clip needs an rms above 0.0625.
        EXPECT_GT(clip.rms(), c.patch.peak / 8) << "nearly silent";
        EXPECT_LT(std::fabs(clip.samples.front()), 0.01f);
        EXPECT_LT(std::fabs(clip.samples.back()), 0.01f);
    }
    // The same patch always gives the same samples.
    EXPECT_EQ(SoundSynth::render(cases[1].patch).samples, SoundSynth::render(cases[1].patch).samples);
}

TEST(SoundSynth, ALoopIsOneTurnLongAndItsEndRunsIntoItsStart) {
    // At 83.5 Hz a 1 s turn holds 83 and a half cycles, so a plain cut would join the wave half a
    // cycle out of step. Both voices hold for 1.2 s, past the end of the turn.
    SynthPatch p{{{.wave = Wave::Triangle, .attack = 0, .hold = 1.2f, .release = 0, .frequency = 83.5f},
                  {.wave = Wave::Noise, .attack = 0, .hold = 1.2f, .release = 0, .frequency = 700, .level = 0.4f,
                   .lowPassHz = 400}},
                 0.4f};
    p.loop = true;
    p.loopSeconds = 1;
    const eng::SoundClip clip = SoundSynth::render(p);
    EXPECT_TRUE(clip.loops);
    EXPECT_NEAR(clip.seconds(), 1.0f, 1.0f / float(clip.sampleRate));
    EXPECT_NEAR(clip.peak(), 0.4f, 1e-5f);
    // The seam is no bigger a step than the wave takes inside the turn.
    const float inside = steepest(clip.samples);
    EXPECT_LE(std::fabs(clip.samples.front() - clip.samples.back()), inside * 1.2f);
}
