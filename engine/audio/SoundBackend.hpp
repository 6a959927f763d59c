#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/audio/SoundClip.hpp"

namespace eng {

// Where the Sound service's voices are heard: the desktop window plugs in an audio device; without
// one the service plays silently. Every call comes from the main thread and returns at once.
// Positions and directions are in the scene's axes (x right, y up, z forward); the back end turns
// them into its own.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;

    // A clip to play by name from now on; a name loaded again replaces the old clip.
    virtual void load(const std::string& name, const SoundClip& clip) = 0;
    // Starts a voice of a loaded clip, silent until its first update. Returns its id, or -1 when no
    // voice can be had (the clip is unknown, or the device has no voice free).
    virtual int start(const std::string& name, bool loop) = 0;
    // The voice's place, loudness and pitch. `gain` already holds the fall with distance: the back end
    // only pans a positional voice, and plays a non-positional one at the listener.
    virtual void update(int voice, const glm::vec3& position, bool positional, float gain, float pitch) = 0;
    virtual void stop(int voice) = 0;   // frees the voice; its id may be handed out again
    virtual void setListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up) = 0;
    virtual void setMasterGain(float gain) = 0;   // 0 silences every voice at once
};

} // namespace eng
