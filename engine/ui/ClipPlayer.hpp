#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"

namespace eng {

// One keyframe track of a clip: values at times (seconds from the clip's start, ascending),
// blended linearly between keys and held before the first and after the last.
struct ClipFloatKey {
    float time = 0;
    float value = 0;
};
struct ClipVec2Key {
    float time = 0;
    glm::vec2 value{0};
};
struct ClipVec3Key {
    float time = 0;
    glm::vec3 value{1};
};

// A named animation of one widget. Each track that has keys drives its channel:
//   alpha     the CanvasGroup on the object if it has one, else the colour alpha of its graphic
//   scale     the object's local scale
//   position  the RectTransform's anchoredPosition
// The clip lasts until its last key; a looping clip starts over from there.
struct UiClip {
    std::string name;
    bool loop = false;
    std::vector<ClipFloatKey> alpha;
    std::vector<ClipVec3Key> scale;
    std::vector<ClipVec2Key> position;

    float length() const;
};

// Plays the named clips of its object, one at a time, in scaled game time (or unscaled). play()
// starts a clip from its beginning, also when it is already playing; a clip that ends leaves its
// last values in place. Clips are sampled after the frame hooks of the frame.
class ClipPlayer : public Component {
public:
    std::vector<UiClip> clips;
    std::string defaultClip;    // empty: the first clip
    bool playOnStart = false;
    bool unscaledTime = false;

    void play(const std::string& clipName = {});   // empty name: the default clip; unknown: nothing
    void stop();
    bool isPlaying() const { return current_ >= 0; }
    bool isPlaying(const std::string& clipName) const;
    const std::string& lastPlayed() const { return lastPlayed_; }   // the clip played last, or empty
    int timesPlayed() const { return timesPlayed_; }
    float clipTime() const { return time_; }

    const UiClip* findClip(const std::string& clipName) const;
    void sample(const UiClip& clip, float t);   // applies a clip's values at time t

protected:
    void onStart() override;
    void onLateFrame() override;

private:
    int current_ = -1;
    float time_ = 0;
    std::string lastPlayed_;
    int timesPlayed_ = 0;
};

} // namespace eng

GETAWAY_RECORD(eng::ClipFloatKey, field("time", &eng::ClipFloatKey::time, range(0, 3600)), field("value", &eng::ClipFloatKey::value));
GETAWAY_RECORD(eng::ClipVec2Key, field("time", &eng::ClipVec2Key::time, range(0, 3600)), field("value", &eng::ClipVec2Key::value));
GETAWAY_RECORD(eng::ClipVec3Key, field("time", &eng::ClipVec3Key::time, range(0, 3600)), field("value", &eng::ClipVec3Key::value));
GETAWAY_RECORD(eng::UiClip,
    field("name", &eng::UiClip::name),
    field("loop", &eng::UiClip::loop),
    field("alpha", &eng::UiClip::alpha),
    field("scale", &eng::UiClip::scale),
    field("position", &eng::UiClip::position));
