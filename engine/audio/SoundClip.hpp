#pragma once
#include <vector>

namespace eng {

// Mono samples in -1..1 at a fixed rate: what the synthesizer makes and a sound back end plays.
struct SoundClip {
    int sampleRate = 22050;
    std::vector<float> samples;
    bool loops = false;   // its end runs on into its start without a click

    float seconds() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
    float peak() const;   // the largest magnitude of any sample
    float rms() const;    // root mean square over the whole clip
};

} // namespace eng
