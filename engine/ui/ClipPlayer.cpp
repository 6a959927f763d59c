/*
 * Advances the current clip once a frame and writes its blended values into the object's widgets.
 * play() picks a clip and applies its first values, onLateFrame() moves the time on and samples
 * again, and a clip that does not loop ends on its last keys. The playing clip is held as an index
 * into clips, so that list must keep its order and size while one plays.
 */
#include "engine/ui/ClipPlayer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/World.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

namespace {

// Needs at least one key, with times ascending. Between keys (0, 0) and (2, 10), t = 0.5 gives u =
// 0.25 and the value 2.5.
template <class Key> auto sampleTrack(const std::vector<Key>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        if (t < b.time) {
            const float span = b.time - a.time;
            const float u = span > 0 ? (t - a.time) / span : 1.0f;
            return a.value + (b.value - a.value) * u;
        }
    }
    return keys.back().value;
}

template <class Key> float lastTime(const std::vector<Key>& keys) { return keys.empty() ? 0.0f : keys.back().time; }

} // namespace

// The longest track decides; shorter ones hold their last value until then.
float UiClip::length() const { return std::max({lastTime(alpha), lastTime(scale), lastTime(position)}); }

const UiClip* ClipPlayer::findClip(const std::string& name) const {
    for (const UiClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool ClipPlayer::isPlaying(const std::string& name) const {
    return current_ >= 0 && clips[std::size_t(current_)].name == name;
}

void ClipPlayer::play(const std::string& name) {
    const UiClip* clip = nullptr;
    if (!name.empty()) clip = findClip(name);
    else if (!defaultClip.empty()) clip = findClip(defaultClip);
    else if (!clips.empty()) clip = &clips.front();
    // An unknown name leaves the clip now playing untouched.
    if (!clip) return;
    current_ = int(clip - clips.data());
    time_ = 0;
    lastPlayed_ = clip->name;
    ++timesPlayed_;
    // Applied at once, so the widget does not show its old values until the next late frame.
    sample(*clip, 0);
}

// The values applied last stay on the widget.
void ClipPlayer::stop() { current_ = -1; }

void ClipPlayer::onStart() {
    if (playOnStart) play();
}

void ClipPlayer::onLateFrame() {
    if (current_ < 0) return;
    const UiClip& clip = clips[std::size_t(current_)];
    time_ += unscaledTime ? world().time().unscaledDeltaTime : world().time().deltaTime;
    const float length = clip.length();
    if (time_ >= length) {
        // A looping clip of zero length ends like any other, since fmod by zero gives no number.
        if (clip.loop && length > 0) {
            // Keeps the overshoot so the loop does not drift: 2.3 s into a 2 s clip goes on at 0.3
            // s.
            time_ = std::fmod(time_, length);
        } else {
            // Samples at the exact end, since a long frame may have jumped past the last keys.
            sample(clip, length);
            current_ = -1;
            return;
        }
    }
    sample(clip, time_);
}

void ClipPlayer::sample(const UiClip& clip, float t) {
    if (!clip.alpha.empty()) {
        const float a = sampleTrack(clip.alpha, t);
        // A group on the object takes the alpha, and the graphic's own colour is then left alone.
        if (auto* g = getComponent<CanvasGroup>()) g->alpha = a;
        else if (auto* gr = getComponent<Graphic>()) gr->color.a = a;
    }
    if (!clip.scale.empty()) transform().setLocalScale(sampleTrack(clip.scale, t));
    if (!clip.position.empty())
        if (auto* r = getComponent<RectTransform>()) r->anchoredPosition = sampleTrack(clip.position, t);
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::ClipPlayer, "ClipPlayer",
    field("clips", &eng::ClipPlayer::clips),
    field("defaultClip", &eng::ClipPlayer::defaultClip),
    field("playOnStart", &eng::ClipPlayer::playOnStart),
    field("unscaledTime", &eng::ClipPlayer::unscaledTime),
    op("Play", &eng::ClipPlayer::play),
    op("Stop", &eng::ClipPlayer::stop));
