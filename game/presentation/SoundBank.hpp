#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/SoundSynth.hpp"

namespace eng {
class Sound;
} // namespace eng

// The game's own sounds, made by the synthesizer, by name:
//   "shot" "hit" "fall"                       the fight, played where it happens
//   "engine" "siren"                          loops: the van's engine, the police car's siren
//   "cash" "purchase" "objective"             money in, money spent, an objective completed
//   "win" "lose"                              the stings of the end of a level
//   "tap"                                     a button press
// Tuned for a phone's small speaker: short, soft attacks, nothing below the range it can play
// left on its own, every sound's peak set below full scale so that a few at once do not clip (the
// fight's, which overlap most, lowest).
class SoundBank {
public:
    static const std::vector<std::pair<std::string, eng::SynthPatch>>& patches();
    static void defineAll(eng::Sound& sound);
};
