#include "engine/audio/Sound.hpp"

#include <algorithm>

#include "engine/render/Camera.hpp"
#include "engine/scene/Transform.hpp"

namespace eng {

namespace {

// Repeats of a positional sound take turns at slightly different pitches, so that a burst of shots
// does not sound like one sample stuck on repeat. A fixed cycle: sound draws nothing from the
// world's random generator, which would change the game.
constexpr float kPitchCycle[] = {1.0f, 1.03f, 0.97f};

// The main camera is looked up again now and then, in case another has taken over.
constexpr std::int64_t kCameraLookupFrames = 60;

} // namespace

Sound::Sound(World& world) : world_(world) {}

Sound::~Sound() {
    for (Voice& v : voices_) stopVoice(v);
}

void Sound::define(const std::string& name, const SynthPatch& patch) {
    patches_[name] = patch;
    if (backend_) backend_->load(name, SoundSynth::render(patch));
}

bool Sound::defines(std::string_view name) const { return patches_.find(name) != patches_.end(); }

float Sound::seconds(std::string_view name) const {
    const auto it = patches_.find(name);
    return it == patches_.end() ? 0.0f : it->second.seconds();
}

Sound::Count Sound::count(std::string_view name) const {
    const auto it = counts_.find(name);
    return it == counts_.end() ? Count{} : it->second;
}

// ---------------------------------------------------------------- one-shots

void Sound::play(std::string_view name) {
    if (admitted(name)) startVoice(name, listener_, false, false, 1);
}

void Sound::play(std::string_view name, const glm::vec3& position) {
    if (admitted(name))
        startVoice(name, position, true, false, kPitchCycle[std::size_t(count(name).played) % std::size(kPitchCycle)]);
}

bool Sound::admitted(std::string_view name) {
    auto it = counts_.find(name);
    if (it == counts_.end()) it = counts_.emplace(std::string(name), Count{}).first;
    if (wantMuted_) {
        ++it->second.silenced;
        return false;
    }
    ++it->second.played;
    auto starts = startsThisFrame_.find(name);
    if (starts == startsThisFrame_.end()) starts = startsThisFrame_.emplace(std::string(name), 0).first;
    return ++starts->second <= kMaxStartsPerFrame;
}

// ---------------------------------------------------------------- loops

Sound::LoopId Sound::startLoop(std::string_view name, const glm::vec3& position) {
    auto it = counts_.find(name);
    if (it == counts_.end()) it = counts_.emplace(std::string(name), Count{}).first;
    ++(wantMuted_ ? it->second.silenced : it->second.played);
    Voice* v = startVoice(name, position, true, true, 1);
    return v ? v->id : 0;
}

void Sound::updateLoop(LoopId loop, const glm::vec3& position, float volume, float pitch) {
    if (Voice* v = findLoop(loop)) {
        v->position = position;
        v->volume = volume;
        v->pitch = pitch;
    }
}

void Sound::stopLoop(LoopId loop) {
    const auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.loop && v.id == loop; });
    if (it == voices_.end()) return;
    stopVoice(*it);
    voices_.erase(it);
}

std::vector<Sound::LoopState> Sound::loops() const {
    std::vector<LoopState> out;
    for (const Voice& v : voices_)
        if (v.loop) out.push_back({v.name, v.volume, v.pitch, v.volume * gainAt(v.position)});
    return out;
}

Sound::Voice* Sound::findLoop(LoopId loop) {
    for (Voice& v : voices_)
        if (v.loop && v.id == loop) return &v;
    return nullptr;
}

// ---------------------------------------------------------------- voices

Sound::Voice* Sound::startVoice(std::string_view name, const glm::vec3& position, bool positional, bool loop, float pitch) {
    const auto patch = patches_.find(name);
    if (patch == patches_.end()) {
        // Only worth a line where it would have been heard; headless runs and tests stay quiet.
        if (backend_ && std::find(reportedUnknown_.begin(), reportedUnknown_.end(), name) == reportedUnknown_.end()) {
            reportedUnknown_.emplace_back(name);
            world_.log().write("Sound: no sound named \"" + std::string(name) + "\"");
        }
        // A one-shot of no known length is over at once; a loop still gets its id, so that its owner
        // holds it (and stops it) like any other.
        if (!loop) return nullptr;
    }
    if (!loop) makeRoom(name);
    Voice& v = voices_.emplace_back();
    v.id = nextId_++;
    v.name = std::string(name);
    v.position = position;
    v.positional = positional;
    v.loop = loop;
    v.pitch = pitch;
    v.remaining = patch == patches_.end() ? 0 : patch->second.seconds() / pitch;   // a higher pitch plays faster
    if (backend_) v.device = backend_->start(v.name, loop);
    send(v);
    return &v;
}

void Sound::makeRoom(std::string_view name) {
    // A burst of one sound is capped so that its overlapping copies cannot add up past full scale.
    const auto same = [&](const Voice& v) { return !v.loop && v.name == name; };
    auto oldest = voices_.end();
    if (std::count_if(voices_.begin(), voices_.end(), same) >= kMaxSameSound)
        oldest = std::find_if(voices_.begin(), voices_.end(), same);
    else if (voices_.size() >= kMaxVoices)
        oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop; });
    if (oldest == voices_.end()) return;
    stopVoice(*oldest);
    voices_.erase(oldest);
}

void Sound::send(Voice& v) const {
    if (!backend_ || v.device < 0) return;
    // Muted, every voice is sent silence as well as the listener: the device may apply a voice's gain
    // one mix ahead of the listener's, and a start-up blip would be heard with the sound off.
    const float gain = muted_ ? 0.0f : v.volume * (v.positional ? gainAt(v.position) : 1.0f);
    backend_->update(v.device, v.position, v.positional, gain, v.pitch);
}

void Sound::stopVoice(Voice& v) const {
    if (backend_ && v.device >= 0) backend_->stop(v.device);
    v.device = -1;
}

void Sound::setBackend(std::shared_ptr<SoundBackend> backend) {
    for (Voice& v : voices_) stopVoice(v);
    backend_ = std::move(backend);
    if (!backend_) return;
    for (const auto& [name, patch] : patches_) backend_->load(name, SoundSynth::render(patch));
    muted_ = wantMuted_;
    backend_->setMasterGain(muted_ ? 0.0f : 1.0f);
    backend_->setListener(listener_, {0, 0, 1}, {0, 1, 0});
    for (Voice& v : voices_) {
        v.device = backend_->start(v.name, v.loop);
        send(v);
    }
}

// ---------------------------------------------------------------- distance and listener

float Sound::distanceGain(float distance) { return distance <= kNearDistance ? 1.0f : kNearDistance / distance; }

float Sound::gainAt(const glm::vec3& position) const { return distanceGain(glm::length(position - listener_)); }

void Sound::followCamera() {
    const bool lookAgain = !camera_ || !camera_->isActiveAndEnabled() || world_.time().frameCount % kCameraLookupFrames == 0;
    if (lookAgain) camera_.reset(Camera::main(world_));
    if (!camera_) return;
    const Transform& t = camera_->transform();
    listener_ = t.position();
    if (backend_) backend_->setListener(listener_, t.forward(), t.up());
}

// ---------------------------------------------------------------- the frame

void Sound::endFrame() {
    startsThisFrame_.clear();
    if (wantMuted_ != muted_) {
        muted_ = wantMuted_;
        if (backend_) backend_->setMasterGain(muted_ ? 0.0f : 1.0f);
    }
    followCamera();
    const float dt = world_.time().unscaledDeltaTime;
    std::erase_if(voices_, [&](Voice& v) {
        if (v.loop) return false;
        v.remaining -= dt;
        if (v.remaining > 0) return false;
        stopVoice(v);
        return true;
    });
    for (Voice& v : voices_) send(v);
}

} // namespace eng
