#pragma once
#include <cstdint>
#include <functional>

#include "engine/tween/Ease.hpp"

namespace eng {

class GameObject;
class Tweens;

// A handle to a tween or a sequence made by the Tweens service. The setters return the handle, so
// they chain: tweens.move(t, p, 1).setEase(Ease::Linear).onComplete([] { ... }). A handle whose tween
// has finished or been killed ignores every call.
class Tween {
public:
    Tween() = default;

    Tween& setEase(Ease e);                           // default Ease::OutQuad (shakes: Linear)
    Tween& setDelay(float seconds);                   // before it starts; start values are taken then
    Tween& ignoreTimeScale(bool on = true);           // run on unscaled time
    Tween& onComplete(std::function<void()> done);    // when it reaches its end (not when killed)
    // Kills the tween, without its completion, when the object is destroyed. Transform tweens are
    // linked to their transform's object already.
    Tween& linkTo(const GameObject& o);

    // Sequences: a tween added to a sequence leaves the top level and plays as part of it.
    Tween& append(Tween t);                           // after everything so far
    Tween& join(Tween t);                             // together with the last appended one
    Tween& insert(float at, Tween t);                 // at a time from the sequence's start
    Tween& appendInterval(float seconds);
    Tween& appendCallback(std::function<void()> call);

    bool isActive() const;
    float duration() const;                           // without the delay; a sequence: its whole length
    // Stops it; with `complete`, it first jumps to its end and runs its completion.
    void kill(bool complete = false);

    std::uint64_t id() const { return id_; }
    explicit operator bool() const { return isActive(); }

private:
    friend class Tweens;
    Tween(Tweens* owner, std::uint64_t id) : owner_(owner), id_(id) {}
    Tweens* owner_ = nullptr;
    std::uint64_t id_ = 0;
};

} // namespace eng
