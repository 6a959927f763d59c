#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SoundBackend.hpp"

struct ALCdevice_struct;
struct ALCcontext_struct;

// The audio device of the desktop window, through OpenAL Soft (opened on first use, not linked): one
// OpenAL source per voice, one buffer per sound. Distance is the engine's business (its gains already fall with it), so OpenAL's
// own distance model is off and it only pans; the scene's z axis is mirrored into OpenAL's.
class OpenAlSound : public eng::SoundBackend {
public:
    struct Api;   // the library's functions
    // The default device, or null with the reason in `error` when there is none to play on.
    static std::shared_ptr<OpenAlSound> open(std::string& error);
    ~OpenAlSound() override;
    OpenAlSound(const OpenAlSound&) = delete;
    OpenAlSound& operator=(const OpenAlSound&) = delete;

    const std::string& deviceName() const { return deviceName_; }

    void load(const std::string& name, const eng::SoundClip& clip) override;
    int start(const std::string& name, bool loop) override;
    void update(int voice, const glm::vec3& position, bool positional, float gain, float pitch) override;
    void stop(int voice) override;
    void setListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up) override;
    void setMasterGain(float gain) override;

private:
    static constexpr std::size_t kMaxSources = 48;

    OpenAlSound() = default;
    bool valid(int voice) const { return voice >= 0 && std::size_t(voice) < sources_.size() && busy_[std::size_t(voice)]; }

    const Api* al_ = nullptr;
    ALCdevice_struct* device_ = nullptr;     // ALCdevice
    ALCcontext_struct* context_ = nullptr;   // ALCcontext
    std::string deviceName_;
    std::map<std::string, unsigned> buffers_;
    std::vector<unsigned> sources_;
    std::vector<bool> busy_;
};
