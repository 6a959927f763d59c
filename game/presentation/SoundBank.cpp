#include "game/presentation/SoundBank.hpp"

#include "engine/audio/Sound.hpp"

namespace {

using eng::SynthPatch;
using eng::SynthVoice;
using Wave = SynthVoice::Wave;

// Notes, Hz.
constexpr float G4 = 392.0f, Fs4 = 370.0f, F4 = 349.2f, E4 = 329.6f, C5 = 523.3f, E5 = 659.3f, G5 = 784.0f,
                B5 = 987.8f, C6 = 1046.5f, E6 = 1318.5f, G6 = 1568.0f, C7 = 2093.0f;

SynthPatch shot() {
    return {{
        // the crack: bright noise falling fast
        {.wave = Wave::Noise, .attack = 0.001f, .hold = 0.012f, .release = 0.11f, .frequency = 11000, .frequencyEnd = 2500,
         .lowPassHz = 6000, .seed = 7},
        // the body of the bang
        {.wave = Wave::Sine, .attack = 0.002f, .hold = 0.01f, .release = 0.08f, .frequency = 240, .frequencyEnd = 90, .level = 0.7f},
        // a short, dull echo
        {.wave = Wave::Noise, .attack = 0.005f, .hold = 0, .release = 0.22f, .frequency = 1800, .frequencyEnd = 600,
         .level = 0.35f, .lowPassHz = 1200, .seed = 11},
    }, 0.4f};
}

SynthPatch hit() {
    return {{
        {.wave = Wave::Sine, .attack = 0.002f, .hold = 0.012f, .release = 0.09f, .frequency = 420, .frequencyEnd = 160},
        {.wave = Wave::Noise, .attack = 0.001f, .hold = 0.008f, .release = 0.06f, .frequency = 6000, .frequencyEnd = 1800,
         .level = 0.9f, .lowPassHz = 3500, .seed = 3},
    }, 0.35f};
}

SynthPatch fall() {
    return {{
        // a body meeting the ground, then settling
        {.wave = Wave::Noise, .attack = 0.008f, .hold = 0.03f, .release = 0.28f, .frequency = 3000, .frequencyEnd = 600,
         .level = 1, .lowPassHz = 1800, .seed = 5},
        {.wave = Wave::Sine, .attack = 0.004f, .hold = 0.02f, .release = 0.2f, .frequency = 260, .frequencyEnd = 90, .level = 0.8f},
        {.wave = Wave::Sine, .start = 0.16f, .attack = 0.003f, .hold = 0.01f, .release = 0.14f, .frequency = 220,
         .frequencyEnd = 90, .level = 0.5f},
        {.wave = Wave::Noise, .start = 0.16f, .attack = 0.003f, .hold = 0.01f, .release = 0.12f, .frequency = 2200,
         .frequencyEnd = 700, .level = 0.6f, .lowPassHz = 1400, .seed = 9},
    }, 0.45f};
}

// One second that loops. The tones are whole numbers of cycles in that second, so the seam is
// smooth; the low tones' overtones are what a phone's speaker plays. The pitch rises with speed.
SynthPatch engine() {
    SynthPatch p{{
        {.wave = Wave::Saw, .attack = 0, .hold = 1.1f, .release = 0, .frequency = 95, .level = 0.45f, .vibratoHz = 6,
         .vibratoDepth = 0.03f, .lowPassHz = 2000},
        {.wave = Wave::Square, .attack = 0, .hold = 1.1f, .release = 0, .frequency = 190, .duty = 0.2f,
         .vibratoHz = 6, .vibratoDepth = 0.03f, .lowPassHz = 1600},
        {.wave = Wave::Noise, .attack = 0, .hold = 1.1f, .release = 0, .frequency = 1500, .level = 0.3f,
         .lowPassHz = 700, .seed = 13},
    }, 0.4f};
    p.loop = true;
    p.loopSeconds = 1;
    return p;
}

// A wail: one slow rise and fall, 580 to 1020 Hz, in a two-second loop.
SynthPatch siren() {
    SynthPatch p{{
        {.wave = Wave::Triangle, .attack = 0, .hold = 2.1f, .release = 0, .frequency = 800, .vibratoHz = 0.5f,
         .vibratoDepth = 0.275f, .lowPassHz = 3000},
        {.wave = Wave::Square, .attack = 0, .hold = 2.1f, .release = 0, .frequency = 800, .level = 0.25f,
         .vibratoHz = 0.5f, .vibratoDepth = 0.275f, .lowPassHz = 1500},
    }, 0.4f};
    p.loop = true;
    p.loopSeconds = 2;
    return p;
}

// A coin: two quick notes, the second ringing on.
SynthPatch cash() {
    return {{
        {.wave = Wave::Triangle, .attack = 0.002f, .hold = 0.06f, .release = 0.02f, .frequency = B5, .level = 0.8f},
        {.wave = Wave::Triangle, .start = 0.07f, .attack = 0.002f, .hold = 0.08f, .release = 0.3f, .frequency = E6},
        {.wave = Wave::Sine, .start = 0.07f, .attack = 0.002f, .hold = 0.08f, .release = 0.3f, .frequency = 2 * E6,
         .level = 0.2f},
    }, 0.42f};
}

// A till: the drawer's rattle, then a bell.
SynthPatch purchase() {
    return {{
        {.wave = Wave::Noise, .attack = 0.002f, .hold = 0.02f, .release = 0.06f, .frequency = 6000, .level = 0.5f,
         .lowPassHz = 5000, .seed = 17},
        {.wave = Wave::Sine, .start = 0.05f, .attack = 0.002f, .hold = 0.04f, .release = 0.35f, .frequency = G6},
        {.wave = Wave::Sine, .start = 0.05f, .attack = 0.002f, .hold = 0.04f, .release = 0.35f, .frequency = C7, .level = 0.6f},
        {.wave = Wave::Sine, .start = 0.05f, .attack = 0.002f, .hold = 0.04f, .release = 0.25f, .frequency = 2 * G6,
         .level = 0.25f},
    }, 0.45f};
}

SynthVoice note(Wave wave, float start, float frequency, float hold, float release, float level) {
    return {.wave = wave, .start = start, .attack = 0.005f, .hold = hold, .release = release, .frequency = frequency,
            .level = level, .duty = 0.25f, .lowPassHz = 2400};
}

// A rising arpeggio.
SynthPatch objective() {
    SynthPatch p{{}, 0.5f};
    const float notes[] = {C5, E5, G5};
    for (int i = 0; i < 3; ++i) p.voices.push_back(note(Wave::Triangle, 0.08f * float(i), notes[i], 0.05f, 0.2f, 1));
    p.voices.push_back(note(Wave::Triangle, 0.24f, C6, 0.12f, 0.45f, 1));
    p.voices.push_back(note(Wave::Sine, 0.24f, 2 * C6, 0.12f, 0.3f, 0.2f));
    return p;
}

// A short fanfare: four quick notes up, then a held chord.
SynthPatch win() {
    SynthPatch p{{}, 0.55f};
    const float notes[] = {G4, C5, E5, G5};
    for (int i = 0; i < 4; ++i) {
        p.voices.push_back(note(Wave::Square, 0.1f * float(i), notes[i], 0.07f, 0.12f, 0.7f));
        p.voices.push_back(note(Wave::Triangle, 0.1f * float(i), notes[i], 0.07f, 0.12f, 0.6f));
    }
    for (float f : {C6, G5, E5}) {
        SynthVoice held = note(Wave::Square, 0.42f, f, 0.35f, 0.6f, f == C6 ? 0.7f : 0.35f);
        held.attack = 0.008f;
        p.voices.push_back(held);
        held.wave = Wave::Triangle;
        p.voices.push_back(held);
    }
    return p;
}

// A lose note: a soft triangle with a quieter, duller square under it for body.
void addLoseNote(SynthPatch& p, SynthVoice v) {
    v.attack = 0.02f;
    v.lowPassHz = 1500;
    p.voices.push_back(v);
    v.wave = Wave::Square;
    v.duty = 0.5f;
    v.level = 0.3f;
    v.lowPassHz = 900;
    p.voices.push_back(v);
}

// Three falling notes and a long, sagging last one.
SynthPatch lose() {
    SynthPatch p{{}, 0.4f};   // its long, low notes sound louder than their peak says
    const float notes[] = {G4, Fs4, F4};
    for (int i = 0; i < 3; ++i) addLoseNote(p, note(Wave::Triangle, 0.28f * float(i), notes[i], 0.15f, 0.1f, 1));
    SynthVoice last = note(Wave::Triangle, 0.84f, E4, 0.45f, 0.4f, 1);
    last.frequencyEnd = 300;
    last.vibratoHz = 5;
    last.vibratoDepth = 0.025f;
    addLoseNote(p, last);
    return p;
}

SynthPatch tap() {
    return {{
        {.wave = Wave::Sine, .attack = 0.002f, .hold = 0.01f, .release = 0.045f, .frequency = 1400, .frequencyEnd = 1000},
        {.wave = Wave::Triangle, .attack = 0.002f, .hold = 0.01f, .release = 0.045f, .frequency = 2800,
         .frequencyEnd = 2000, .level = 0.25f},
    }, 0.3f};
}

} // namespace

const std::vector<std::pair<std::string, eng::SynthPatch>>& SoundBank::patches() {
    static const std::vector<std::pair<std::string, SynthPatch>> all = {
        {"shot", shot()},         {"hit", hit()},           {"fall", fall()},   {"engine", engine()},
        {"siren", siren()},       {"cash", cash()},         {"purchase", purchase()},
        {"objective", objective()}, {"win", win()},         {"lose", lose()},   {"tap", tap()},
    };
    return all;
}

void SoundBank::defineAll(eng::Sound& sound) {
    for (const auto& [name, patch] : patches()) sound.define(name, patch);
}
