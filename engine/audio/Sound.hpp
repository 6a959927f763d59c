#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/SoundBackend.hpp"
#include "engine/audio/SoundSynth.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/World.hpp"

namespace eng {

class Camera;

// The game's sounds. A sound is defined once by name from a synthesizer patch; playing it is one
// call from anywhere:
//
//     world().service<eng::Sound>().play("shot", transform().position());   // heard from there
//     world().service<eng::Sound>().play("tap");                            // at the listener (HUD)
//
// Looping sources (an engine, a siren) are started, moved and stopped by id; the SoundLoop component
// does that for an object. The listener is the main camera: a positional voice is panned to its side
// and falls in loudness with its distance (distanceGain).
//
// Without a back end (headless runs, machines without an audio device) nothing is heard, but every
// play is still counted and every voice still lasts as long as it would sound, so a headless run
// reports what a player would have heard.
//
// Muting (the game's sound setting) silences everything at once: a play asked for after setMuted(true)
// is not started and is counted as silenced, and the voices already sounding fall silent at the end
// of the frame, so the next frame is muted throughout. Loops keep running, unheard, and are heard
// again when the sound comes back.
class Sound : public WorldService {
public:
    static constexpr float kNearDistance = 20;     // full loudness up to this far from the listener
    static constexpr std::size_t kMaxVoices = 32;  // more at once: the oldest one-shot makes room
    static constexpr int kMaxStartsPerFrame = 2;   // of one sound; more in the same frame only add loudness
    static constexpr int kMaxSameSound = 4;        // one-shots of one sound at once; a fifth ends the oldest

    using LoopId = std::int64_t;   // 0 is none

    struct Count {
        int played = 0;     // started while the sound was on (heard, when there is a device)
        int silenced = 0;   // asked for while muted
    };

    explicit Sound(World& world);
    ~Sound() override;

    void define(const std::string& name, const SynthPatch& patch);
    bool defines(std::string_view name) const;
    float seconds(std::string_view name) const;   // one play's length; 0 for an unknown sound

    void play(std::string_view name);   // at the listener, not positional
    void play(std::string_view name, const glm::vec3& position);

    LoopId startLoop(std::string_view name, const glm::vec3& position);
    void updateLoop(LoopId loop, const glm::vec3& position, float volume, float pitch);
    void stopLoop(LoopId loop);

    void setMuted(bool muted) { wantMuted_ = muted; }
    bool muted() const { return muted_; }   // as the device has it this frame

    // The device. Voices already running (a loop started before the window opened) move onto it.
    void setBackend(std::shared_ptr<SoundBackend> backend);
    bool deviceOpen() const { return backend_ != nullptr; }

    const std::map<std::string, Count, std::less<>>& counts() const { return counts_; }
    Count count(std::string_view name) const;
    std::size_t playingNow() const { return voices_.size(); }   // one-shots still sounding and loops

    struct LoopState {
        std::string name;
        float volume = 1, pitch = 1;
        float gain = 1;   // the volume after the fall with distance from the listener
    };
    std::vector<LoopState> loops() const;   // the loops running now, in the order they began

    // Loudness at a distance from the listener: 1 up to kNearDistance, then kNearDistance / distance.
    static float distanceGain(float distance);
    float gainAt(const glm::vec3& position) const;
    const glm::vec3& listenerPosition() const { return listener_; }

    void endFrame() override;

private:
    struct Voice {
        LoopId id = 0;
        std::string name;
        glm::vec3 position{0};
        bool positional = true;
        bool loop = false;
        float volume = 1;
        float pitch = 1;
        float remaining = 0;   // seconds; one-shots only
        int device = -1;       // the back end's voice, -1 when none
    };

    Voice* startVoice(std::string_view name, const glm::vec3& position, bool positional, bool loop, float pitch);
    Voice* findLoop(LoopId loop);
    bool admitted(std::string_view name);   // counts the play; false when it is not to be heard
    void makeRoom(std::string_view name);
    void send(Voice& v) const;
    void stopVoice(Voice& v) const;
    void followCamera();

    World& world_;
    std::map<std::string, SynthPatch, std::less<>> patches_;
    std::map<std::string, Count, std::less<>> counts_;
    std::map<std::string, int, std::less<>> startsThisFrame_;
    std::vector<std::string> reportedUnknown_;
    std::vector<Voice> voices_;
    std::shared_ptr<SoundBackend> backend_;
    Ref<Camera> camera_;
    glm::vec3 listener_{0};
    LoopId nextId_ = 1;
    bool muted_ = false;
    bool wantMuted_ = false;
};

} // namespace eng
