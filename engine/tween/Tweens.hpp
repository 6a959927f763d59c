#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/World.hpp"
#include "engine/tween/Tween.hpp"

namespace eng {

class Transform;

// Tweens of one world: world.service<eng::Tweens>(). They advance once a frame after the frame hooks,
// on scaled game time unless told otherwise, and take their start values when they start. A tween
// that reaches its end runs its completion and goes; one whose target is destroyed goes without it.
class Tweens : public WorldService {
public:
    explicit Tweens(World& world);
    ~Tweens() override;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    Tween move(Transform& t, const glm::vec3& to, float duration);         // world position
    Tween moveLocal(Transform& t, const glm::vec3& to, float duration);
    // To Euler angles in degrees (world or local rotation), turning the shortest way.
    Tween rotate(Transform& t, const glm::vec3& toDegrees, float duration);
    Tween rotateLocal(Transform& t, const glm::vec3& toDegrees, float duration);
    Tween scale(Transform& t, const glm::vec3& to, float duration);        // local scale
    // Shakes the local position around where it was: `vibrato` moves per second to random points up
    // to `strength` away (shrinking toward the end with `fadeOut`), ending where it started.
    Tween shakePosition(Transform& t, float duration, float strength, int vibrato = 10, bool fadeOut = true);
    // Calls `set` with the value going from `from` to `to`; link it to the object the setter touches.
    Tween value(float from, float to, float duration, std::function<void(float)> set);
    Tween sequence();
    Tween delayedCall(float seconds, std::function<void()> call);

    // Stops and discards every tween (with `complete`, each first jumps to its end).
    void killAll(bool complete = false);
    // Stops the tweens that move, turn or scale this transform.
    void killTweensOf(const Transform& t, bool complete = false);
    std::size_t activeCount() const;

    void afterFrameHooks(float dt) override;

    struct Data;

private:
    friend class Tween;
    Tween make(std::unique_ptr<Data> d);
    Data* find(std::uint64_t id) const;
    std::unique_ptr<Data> detach(std::uint64_t id);   // out of the top level, for a sequence
    void forget(const Data& d);
    // Jumps a tween to its end for a completing kill. Its completion may kill everything: until the
    // kill is over, tweens are only marked, and the next frame discards them.
    void runToEnd(Data& d);

    World& world_;
    std::vector<std::unique_ptr<Data>> active_;
    std::vector<std::unique_ptr<Data>> incoming_;     // made while tweens run; join at the end of the pass
    std::unordered_map<std::uint64_t, Data*> byId_;
    std::uint64_t nextId_ = 1;
    bool updating_ = false;
    bool completing_ = false;
};

} // namespace eng
