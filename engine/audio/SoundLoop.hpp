#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/audio/Sound.hpp"
#include "engine/scene/Component.hpp"

namespace eng {

// A looping sound that goes where its object goes: an engine's hum, a siren. It plays while the
// component is active and enabled and has been asked to (playOnEnable, or play()), and, with a
// minSpeed above 0, only while the object moves at least that fast (it falls silent again below half
// of it). Its loudness and pitch can rise with the object's speed, measured from how far the object
// moves:
//     volume = min(volume + volumePerSpeed * speed, maxVolume)
//     pitch  = min(pitch + pitchPerSpeed * speed, maxPitch)        (speed in world units per second)
class SoundLoop : public Component {
public:
    std::string sound;
    bool playOnEnable = true;
    float volume = 1;
    float volumePerSpeed = 0;
    float maxVolume = 1;
    float pitch = 1;
    float pitchPerSpeed = 0;
    float maxPitch = 2;
    float minSpeed = 0;

    void play();    // starts now when active and enabled, else at its next late frame when it is
    void stop();
    bool playing() const { return loop_ != 0; }   // sounding now
    float speed() const { return speed_; }   // smoothed, world units per second

protected:
    void onEnable() override;
    void onDisable() override;
    void onLateFrame() override;

private:
    void refresh();   // starts or stops the loop to match what is asked and how fast the object goes
    void silence();
    void measureSpeed();

    Sound::LoopId loop_ = 0;
    bool wanted_ = false;
    bool fastEnough_ = false;
    glm::vec3 lastPosition_{0};
    float movedDistance_ = 0;
    float movedSeconds_ = 0;
    float speed_ = 0;
};

} // namespace eng
