#include <cmath>

#include <gtest/gtest.h>

#include "engine/audio/Sound.hpp"
#include "engine/audio/SoundSynth.hpp"
#include "game/presentation/SoundBank.hpp"

// Every sound of the game: the length it was made for, audible, never clipped, with room left for a
// few at once, and easy on the ear at its start (no hard attack) and end (no click).
TEST(SoundBank, EverySoundIsShortAudibleUnclippedAndSoftAtItsEnds) {
    const struct {
        const char* name;
        float minSeconds, maxSeconds;
    } expected[] = {
        {"shot", 0.1f, 0.3f},     {"hit", 0.05f, 0.2f},      {"fall", 0.2f, 0.6f},  {"engine", 1, 1},
        {"siren", 2, 2},          {"cash", 0.2f, 0.6f},      {"purchase", 0.2f, 0.6f},
        {"objective", 0.4f, 1.0f}, {"win", 0.8f, 2.0f},      {"lose", 0.8f, 2.0f},  {"tap", 0.02f, 0.1f},
    };
    const auto& bank = SoundBank::patches();
    ASSERT_EQ(bank.size(), std::size(expected));
    for (std::size_t i = 0; i < bank.size(); ++i) {
        const auto& [name, patch] = bank[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(name, expected[i].name);
        const eng::SoundClip clip = eng::SoundSynth::render(patch);
        EXPECT_GE(clip.seconds(), expected[i].minSeconds - 0.001f);
        EXPECT_LE(clip.seconds(), expected[i].maxSeconds + 0.001f);
        EXPECT_LE(clip.peak(), 0.6f);
        EXPECT_GT(clip.rms(), 0.02f) << "nearly silent";
        if (clip.loops) continue;
        // The first millisecond stays well below the peak; the last sample is back at silence.
        const auto ms = std::size_t(clip.sampleRate / 1000);
        float start = 0;
        for (std::size_t k = 0; k < ms; ++k) start = std::max(start, std::fabs(clip.samples[k]));
        EXPECT_LT(start, clip.peak() * 0.8f);
        EXPECT_LT(std::fabs(clip.samples.back()), 0.01f);
    }
}
