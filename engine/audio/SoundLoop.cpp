#include "engine/audio/SoundLoop.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Transform.hpp"

namespace eng {

namespace {
// Physics moves a body only on its steps, which do not fall on every frame; the distance is
// therefore measured over a window of several frames, and then smoothed.
constexpr float kSpeedWindow = 0.1f;
constexpr float kSpeedSmoothing = 0.5f;
} // namespace

void SoundLoop::play() {
    wanted_ = true;
    refresh();
}

void SoundLoop::stop() {
    wanted_ = false;
    refresh();
}

void SoundLoop::onEnable() {
    lastPosition_ = transform().position();
    movedDistance_ = movedSeconds_ = speed_ = 0;
    fastEnough_ = false;
    // The loop begins at the object's first late frame: by then the start hooks of the frame have
    // run, among them the one that reads the player's sound setting.
    if (playOnEnable) wanted_ = true;
}

void SoundLoop::onDisable() { silence(); }

void SoundLoop::refresh() {
    const bool sounding = wanted_ && isActiveAndEnabled() && !sound.empty() && (minSpeed <= 0 || fastEnough_);
    if (!sounding) silence();
    else if (!loop_) loop_ = world().service<Sound>().startLoop(sound, transform().position());
}

void SoundLoop::silence() {
    if (loop_) world().service<Sound>().stopLoop(loop_);
    loop_ = 0;
}

void SoundLoop::onLateFrame() {
    measureSpeed();
    if (speed_ >= minSpeed) fastEnough_ = true;
    else if (speed_ < minSpeed * 0.5f) fastEnough_ = false;
    refresh();
    if (!loop_) return;
    const float v = std::min(volume + volumePerSpeed * speed_, maxVolume);
    const float p = std::min(pitch + pitchPerSpeed * speed_, maxPitch);
    world().service<Sound>().updateLoop(loop_, transform().position(), v, p);
}

void SoundLoop::measureSpeed() {
    const glm::vec3 here = transform().position();
    movedDistance_ += glm::length(here - lastPosition_);
    movedSeconds_ += world().time().deltaTime;
    lastPosition_ = here;
    if (movedSeconds_ < kSpeedWindow) return;
    speed_ += (movedDistance_ / movedSeconds_ - speed_) * kSpeedSmoothing;
    movedDistance_ = movedSeconds_ = 0;
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::SoundLoop, "SoundLoop",
    field("sound", &eng::SoundLoop::sound),
    field("playOnEnable", &eng::SoundLoop::playOnEnable),
    field("volume", &eng::SoundLoop::volume, range(0, 1)),
    field("volumePerSpeed", &eng::SoundLoop::volumePerSpeed, range(0, 1)),
    field("maxVolume", &eng::SoundLoop::maxVolume, range(0, 1)),
    field("pitch", &eng::SoundLoop::pitch, range(0.1, 10)),
    field("pitchPerSpeed", &eng::SoundLoop::pitchPerSpeed, range(0, 10)),
    field("maxPitch", &eng::SoundLoop::maxPitch, range(0.1, 10)),
    field("minSpeed", &eng::SoundLoop::minSpeed, range(0, 1000)),
    op("Play", &eng::SoundLoop::play),
    op("Stop", &eng::SoundLoop::stop));
