/*
 * Plays named clips through OpenAL, whose functions are reached by pointers looked up at run time.
 * open() sets up the device and context; load() turns a clip into a buffer kept by name; start()
 * attaches that buffer to a source and returns a voice number, which update() and stop() then
 * take. A voice is an index into both sources_ and busy_, which grow together and are reused once
 * stopped.
 */
#include "app/window/OpenAlSound.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <AL/al.h>
#include <AL/alc.h>

// OpenAL Soft is opened when the window first plays sound, like SDL2: a headless run loads neither it
// nor the audio libraries it brings. These are the functions this file calls, through the table.
#define GETAWAY_AL_FUNCTIONS(X)                                                                          \
    X(alcOpenDevice) X(alcCloseDevice) X(alcGetString) X(alcCreateContext) X(alcDestroyContext)         \
    X(alcMakeContextCurrent) X(alDistanceModel) X(alGetError) X(alGenBuffers) X(alDeleteBuffers)        \
    X(alBufferData) X(alGenSources) X(alDeleteSources) X(alSourcei) X(alSourcef) X(alSourcefv)          \
    X(alGetSourcei) X(alSourcePlay) X(alSourceStop) X(alSourceStopv) X(alListenerf) X(alListenerfv)

struct OpenAlSound::Api {
// decltype reads each type from the OpenAL header without using the function itself, so the table
// creates no link-time need for the library.
#define GETAWAY_AL_MEMBER(f) decltype(&::f) f = nullptr;
    GETAWAY_AL_FUNCTIONS(GETAWAY_AL_MEMBER)
#undef GETAWAY_AL_MEMBER
};

namespace {

// The library's functions, looked up once; null (with the reason) when it cannot be had.
const OpenAlSound::Api* openLibrary(std::string& error) {
    static OpenAlSound::Api api;
    static std::string why;
    // The static initialiser runs on the first call only. A failure is remembered too: later calls
    // return null with the same reason and do not try again. The library is not closed after
    // success, because the table points into it.
    static const bool ok = [] {
        void* lib = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            why = std::string("cannot load OpenAL Soft: ") + dlerror();
            return false;
        }
#define GETAWAY_AL_LOOKUP(f)                                                  \
        api.f = reinterpret_cast<decltype(&::f)>(dlsym(lib, #f));             \
        if (!api.f) {                                                         \
            why = "OpenAL Soft lacks " #f;                                    \
            return false;                                                     \
        }
        GETAWAY_AL_FUNCTIONS(GETAWAY_AL_LOOKUP)
#undef GETAWAY_AL_LOOKUP
        return true;
    }();
    if (!ok) error = why;
    return ok ? &api : nullptr;
}

// The scene looks along +z with x to the right; OpenAL along -z.
void toAl(const glm::vec3& v, float out[3]) {
    // Flipping z changes the handedness: (1, 2, 3) becomes (1, 2, -3), and what was on the right
    // stays on the right.
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

} // namespace

std::shared_ptr<OpenAlSound> OpenAlSound::open(std::string& error) {
    const Api* al = openLibrary(error);
    if (!al) return nullptr;
    ALCdevice* device = al->alcOpenDevice(nullptr);
    if (!device) {
        error = "no audio device";
        return nullptr;
    }
    std::shared_ptr<OpenAlSound> s(new OpenAlSound());
    // The object holds the table and the device before the next step can fail, so an early return
    // lets the destructor close them.
    s->al_ = al;
    s->device_ = device;
    if (const ALCchar* name = al->alcGetString(device, ALC_DEVICE_SPECIFIER)) s->deviceName_ = name;
    s->context_ = al->alcCreateContext(device, nullptr);
    if (!s->context_ || !al->alcMakeContextCurrent(s->context_)) {
        error = "cannot start audio on " + s->deviceName_;
        return nullptr;
    }
    // Switches off OpenAL's own fading with distance: a position then only sets the direction, and
    // loudness comes from the gain given to update().
    al->alDistanceModel(AL_NONE);
    return s;
}

OpenAlSound::~OpenAlSound() {
    if (context_) {
        // Sources go before buffers, as OpenAL refuses to delete a buffer still attached to a
        // source; the context follows, and the device comes last.
        if (!sources_.empty()) {
            al_->alSourceStopv(ALsizei(sources_.size()), sources_.data());
            al_->alDeleteSources(ALsizei(sources_.size()), sources_.data());
        }
        for (const auto& [name, buffer] : buffers_) al_->alDeleteBuffers(1, &buffer);
        al_->alcMakeContextCurrent(nullptr);
        al_->alcDestroyContext(context_);
    }
    if (device_) al_->alcCloseDevice(device_);
}

void OpenAlSound::load(const std::string& name, const eng::SoundClip& clip) {
    std::vector<std::int16_t> pcm(clip.samples.size());
    std::transform(clip.samples.begin(), clip.samples.end(), pcm.begin(),
                   [](float s) { return std::int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); });
    auto it = buffers_.find(name);
    if (it != buffers_.end()) {
        // A buffer cannot change while a source holds it.
        for (std::size_t i = 0; i < sources_.size(); ++i) {
            ALint held = 0;
            al_->alGetSourcei(sources_[i], AL_BUFFER, &held);
            if (ALuint(held) == it->second) {
                al_->alSourceStop(sources_[i]);
                // Only the buffer is detached. busy_ stays set, so the voice still belongs to
                // whoever started it until stop().
                al_->alSourcei(sources_[i], AL_BUFFER, 0);
            }
        }
    } else {
        ALuint buffer = 0;
        al_->alGenBuffers(1, &buffer);
        it = buffers_.emplace(name, buffer).first;
    }
    al_->alBufferData(it->second, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(std::int16_t)), clip.sampleRate);
}

int OpenAlSound::start(const std::string& name, bool loop) {
    const auto buffer = buffers_.find(name);
    if (buffer == buffers_.end()) return -1;
    // The first stopped voice is reused before a new source is made, up to kMaxSources.
    auto free = std::find(busy_.begin(), busy_.end(), false);
    std::size_t voice = std::size_t(free - busy_.begin());
    if (free == busy_.end()) {
        if (sources_.size() >= kMaxSources) return -1;
        ALuint source = 0;
        al_->alGenSources(1, &source);
        // The device may run out of sources before the limit; nothing has been added to the lists
        // yet, so they stay in step.
        if (al_->alGetError() != AL_NO_ERROR) return -1;
        sources_.push_back(source);
        busy_.push_back(false);
        voice = sources_.size() - 1;
    }
    const ALuint source = sources_[voice];
    busy_[voice] = true;
    al_->alSourcei(source, AL_BUFFER, ALint(buffer->second));
    al_->alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // The voice starts silent, since the source may still have its last user's position and gain;
    // it is heard once update() sets them.
    al_->alSourcef(source, AL_GAIN, 0);
    al_->alSourcePlay(source);
    return int(voice);
}

void OpenAlSound::update(int voice, const glm::vec3& position, bool positional, float gain, float pitch) {
    if (!valid(voice)) return;
    const ALuint source = sources_[std::size_t(voice)];
    float p[3] = {0, 0, 0};
    if (positional) toAl(position, p);
    // A sound without a place sits at the origin relative to the listener, so it stays centred
    // however the listener moves.
    al_->alSourcei(source, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
    al_->alSourcefv(source, AL_POSITION, p);
    al_->alSourcef(source, AL_GAIN, std::max(gain, 0.0f));
    // Pitch is held within two octaves either way: 5 plays as 4.
    al_->alSourcef(source, AL_PITCH, std::clamp(pitch, 0.25f, 4.0f));
}

void OpenAlSound::stop(int voice) {
    if (!valid(voice)) return;
    const ALuint source = sources_[std::size_t(voice)];
    al_->alSourceStop(source);
    // Detaching lets load() refill the buffer. The number may be handed out again by the next
    // start(), so the caller must drop it.
    al_->alSourcei(source, AL_BUFFER, 0);
    busy_[std::size_t(voice)] = false;
}

void OpenAlSound::setListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up) {
    float p[3];
    toAl(position, p);
    // OpenAL takes the orientation as six floats, forward and then up.
    float orientation[6];
    toAl(forward, orientation);
    toAl(up, orientation + 3);
    al_->alListenerfv(AL_POSITION, p);
    al_->alListenerfv(AL_ORIENTATION, orientation);
}

// The listener's gain multiplies that of every source.
void OpenAlSound::setMasterGain(float gain) { al_->alListenerf(AL_GAIN, std::max(gain, 0.0f)); }
