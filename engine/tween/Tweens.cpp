/*
 * Runs timed changes of transforms and values, and timed callbacks. A factory method fills a Data
 * with closures, make() gives it an id and a place in a list, and the handle's setters find it
 * again by that id. Once a frame afterFrameHooks() adds the time step to a tween's elapsed time
 * and hands the total to advance(), which takes start values, applies eased progress and runs the
 * completion. A sequence owns its children and passes them its own time. During a pass, ended
 * tweens are only marked and are freed afterwards, because callbacks may call back into the
 * service.
 */
#include "engine/tween/Tweens.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/GameObject.hpp"
#include "engine/scene/Transform.hpp"

namespace eng {

// The state behind a handle. The owner is either one of the service's two lists or a parent
// sequence. Its address stays the same when ownership moves, which lets byId_ keep plain pointers.
struct Tweens::Data {
    struct Child {
        float at = 0;
        std::unique_ptr<Data> tween;
    };

    std::uint64_t id = 0;
    float duration = 0;
    float delay = 0;
    float elapsed = 0;                     // top level: time since it was made
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    bool started = false;
    bool completed = false;
    bool killed = false;
    std::function<void()> begin;           // takes the start values
    std::function<void(float)> apply;      // the eased progress
    std::function<void()> done;
    std::vector<std::shared_ptr<LifeToken>> links;
    const Transform* target = nullptr;
    bool isSequence = false;
    std::vector<Child> children;
    float lastStart = 0;                   // where the last appended child began (for join)

    // One destroyed object among the links is enough to stop the tween; with no links this is
    // true.
    bool linksAlive() const {
        return std::all_of(links.begin(), links.end(), [](auto& t) { return t && t->alive; });
    }
    float end() const { return delay + duration; }
};

namespace {

using Data = Tweens::Data;

// Moves a tween to time t, counted from where it was placed; children run in the order added.
void advance(Data& d, float t) {
    // Time is absolute, not a step. With a child placed at 1 that has delay 0.5 and duration 2, a
    // sequence at u = 2 passes it t = 1, so the child's u is 0.5 and its progress 0.25.
    if (d.completed || d.killed) return;
    // Must come before begin and apply, which hold plain references to the transform and may not
    // run once its object is gone.
    if (!d.linksAlive()) {
        d.killed = true;
        return;
    }
    const float u = t - d.delay;
    if (u < 0) return;
    if (!d.started) {
        d.started = true;
        if (d.begin) d.begin();
    }
    if (d.isSequence) {
        // A child's callback may kill the whole sequence, so the flag is tested again before the
        // next child.
        for (std::size_t i = 0; i < d.children.size() && !d.killed; ++i) advance(*d.children[i].tween, u - d.children[i].at);
    } else if (d.apply) {
        // A zero duration would divide by zero; such a tween goes straight to its end value.
        const float p = d.duration > 0 ? std::min(u / d.duration, 1.0f) : 1.0f;
        d.apply(easeValue(d.ease, p));
    }
    // apply may have killed this tween, and then its completion must not run. The completed flag
    // is set before the callback, so a kill() from inside it returns early instead of running the
    // completion again.
    if (!d.killed && u >= d.duration) {
        d.completed = true;
        if (d.done) d.done();
    }
}

// Marks the children too, so their handles turn inactive with the sequence. Nothing is freed here.
void markKilled(Data& d) {
    d.killed = true;
    for (auto& c : d.children) markKilled(*c.tween);
}

// Looks into nested sequences, so killTweensOf() stops a whole sequence when just one of its
// children drives the transform.
bool targets(const Data& d, const Transform& t) {
    if (d.target == &t) return true;
    return std::any_of(d.children.begin(), d.children.end(), [&](auto& c) { return targets(*c.tween, t); });
}

glm::vec3 blend(const glm::vec3& a, const glm::vec3& b, float p) { return glm::mix(a, b, p); }
// Rotations turn the shortest way.
glm::quat blend(const glm::quat& a, const glm::quat& b, float p) { return glm::slerp(a, b, p); }

// A tween of one property of a transform, from its value when the tween starts to `to`.
template <class V, class Get, class Set>
std::unique_ptr<Data> transformTween(Transform& t, const V& to, float duration, Get get, Set set) {
    auto d = std::make_unique<Data>();
    d->duration = std::max(0.0f, duration);
    d->target = &t;
    // Shared by both closures: begin fills it when the delay has passed, and apply reads it on
    // later frames.
    auto from = std::make_shared<V>();
    d->begin = [&t, from, get] { *from = std::invoke(get, t); };
    d->apply = [&t, from, to, set](float p) { std::invoke(set, t, blend(*from, to, p)); };
    return d;
}

} // namespace

// ---------------------------------------------------------------- the handle

Tween& Tween::setEase(Ease e) {
    if (auto* d = owner_ ? owner_->find(id_) : nullptr) d->ease = e;
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    // Ignored once started, since a new delay would make the running progress jump.
    if (auto* d = owner_ ? owner_->find(id_) : nullptr; d && !d->started) d->delay = std::max(0.0f, seconds);
    return *this;
}

// Matters for top-level tweens only: children follow the clock of their outermost sequence.
Tween& Tween::ignoreTimeScale(bool on) {
    if (auto* d = owner_ ? owner_->find(id_) : nullptr) d->unscaled = on;
    return *this;
}

Tween& Tween::onComplete(std::function<void()> done) {
    if (auto* d = owner_ ? owner_->find(id_) : nullptr) d->done = std::move(done);
    return *this;
}

Tween& Tween::linkTo(const GameObject& o) {
    if (auto* d = owner_ ? owner_->find(id_) : nullptr) d->links.push_back(o.lifeToken());
    return *this;
}

Tween& Tween::insert(float at, Tween t) {
    Data* seq = owner_ ? owner_->find(id_) : nullptr;
    // Refused calls leave the other tween where it was, playing on its own. A started sequence
    // takes no more children.
    if (!seq || !seq->isSequence || seq->started || t.owner_ != owner_ || t.id_ == id_) return *this;
    std::unique_ptr<Data> child = owner_->detach(t.id_);
    if (!child) return *this;
    at = std::max(0.0f, at);
    // Appending tweens of 1 s and 2 s places them at 0 and 1 and makes the length 3. Joining one
    // of 0.5 s places it at 1 as well, and the length stays 3. A child's delay counts toward its
    // end.
    seq->duration = std::max(seq->duration, at + child->end());
    seq->lastStart = at;
    seq->children.push_back({at, std::move(child)});
    return *this;
}

Tween& Tween::append(Tween t) {
    const Data* seq = owner_ ? owner_->find(id_) : nullptr;
    return seq ? insert(seq->duration, t) : *this;
}

// Starts with the child added last, by whichever method; an interval appended since then does not
// move that point.
Tween& Tween::join(Tween t) {
    const Data* seq = owner_ ? owner_->find(id_) : nullptr;
    return seq ? insert(seq->lastStart, t) : *this;
}

Tween& Tween::appendInterval(float seconds) {
    if (Data* seq = owner_ ? owner_->find(id_) : nullptr; seq && seq->isSequence && !seq->started)
        seq->duration += std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::appendCallback(std::function<void()> call) {
    if (!owner_) return *this;
    // A zero-length tween whose completion is the callback. It is made at the top level, and
    // append() then moves it into the sequence.
    Tween c = owner_->delayedCall(0, std::move(call));
    return append(c);
}

bool Tween::isActive() const {
    const Data* d = owner_ ? owner_->find(id_) : nullptr;
    return d && !d->killed && !d->completed;
}

float Tween::duration() const {
    const Data* d = owner_ ? owner_->find(id_) : nullptr;
    return d ? d->duration : 0.0f;
}

void Tween::kill(bool complete) {
    Data* d = owner_ ? owner_->find(id_) : nullptr;
    if (!d || d->killed || d->completed) return;
    // The data must outlive its own completion callback. runToEnd() sees to that: while it runs,
    // killAll() marks tweens but frees none. A tween that had not started takes its start values
    // first, then jumps.
    if (complete) owner_->runToEnd(*d);
    markKilled(*d);
}

// ---------------------------------------------------------------- the service

Tweens::Tweens(World& world) : world_(world) {}
Tweens::~Tweens() = default;

Tween Tweens::make(std::unique_ptr<Data> d) {
    // Ids count up from 1 and are not reused, so an old handle cannot reach a newer tween, and the
    // 0 of an empty handle matches nothing.
    d->id = nextId_++;
    // The link that lets advance() stop before it touches a destroyed transform.
    if (d->target) d->links.push_back(d->target->gameObject().lifeToken());
    byId_[d->id] = d.get();
    const Tween handle(this, d->id);
    (updating_ ? incoming_ : active_).push_back(std::move(d));
    return handle;
}

Tweens::Data* Tweens::find(std::uint64_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

// Searches the two top-level lists only, so a tween that already belongs to a sequence cannot be
// taken again. The id stays in byId_, and the child's handle goes on working.
std::unique_ptr<Tweens::Data> Tweens::detach(std::uint64_t id) {
    for (auto* list : {&active_, &incoming_})
        for (auto it = list->begin(); it != list->end(); ++it)
            if ((*it)->id == id) {
                if ((*it)->started || (*it)->killed || (*it)->completed) return nullptr;
                std::unique_ptr<Data> d = std::move(*it);
                list->erase(it);
                return d;
            }
    return nullptr;
}

void Tweens::runToEnd(Data& d) {
    // Completions can nest when a callback completes another tween. Restoring the earlier value
    // keeps the flag up until the outermost one returns.
    const bool outer = completing_;
    completing_ = true;
    advance(d, std::numeric_limits<float>::max());
    completing_ = outer;
}

// Must run before the data is destroyed, or byId_ would keep dangling pointers to the tween and
// its children.
void Tweens::forget(const Data& d) {
    byId_.erase(d.id);
    for (const auto& c : d.children) forget(*c.tween);
}

Tween Tweens::move(Transform& t, const glm::vec3& to, float duration) {
    return make(transformTween(t, to, duration, &Transform::position, &Transform::setPosition));
}

Tween Tweens::moveLocal(Transform& t, const glm::vec3& to, float duration) {
    return make(transformTween(t, to, duration, &Transform::localPosition, &Transform::setLocalPosition));
}

Tween Tweens::rotate(Transform& t, const glm::vec3& toDegrees, float duration) {
    return make(transformTween(t, Transform::fromEuler(toDegrees), duration, &Transform::rotation, &Transform::setRotation));
}

Tween Tweens::rotateLocal(Transform& t, const glm::vec3& toDegrees, float duration) {
    return make(transformTween(t, Transform::fromEuler(toDegrees), duration, &Transform::localRotation,
                               &Transform::setLocalRotation));
}

Tween Tweens::scale(Transform& t, const glm::vec3& to, float duration) {
    return make(transformTween(t, to, duration, &Transform::localScale, &Transform::setLocalScale));
}

Tween Tweens::shakePosition(Transform& t, float duration, float strength, int vibrato, bool fadeOut) {
    auto d = std::make_unique<Data>();
    d->duration = std::max(0.0f, duration);
    d->target = &t;
    d->ease = Ease::Linear;
    // The way points, drawn when the shake starts: the start, then one random point per move,
    // then the start again.
    auto points = std::make_shared<std::vector<glm::vec3>>();
    Random& random = world_.random();
    // With vibrato 10 and 0.5 s this gives 5 moves, so 7 points and 6 equal stretches of time. At
    // least one move is made, however short the shake.
    const int moves = std::max(1, int(std::lround(float(vibrato) * duration)));
    d->begin = [&t, points, &random, moves, strength, fadeOut] {
        const glm::vec3 origin = t.localPosition();
        points->assign(1, origin);
        for (int i = 0; i < moves; ++i) {
            // An even angle and an even height together spread directions evenly over a sphere; r
            // is the circle's radius at that height. With strength 1 and fading over 5 moves, the
            // distances are 1, 0.8, 0.6, 0.4 and 0.2.
            const float yaw = random.range(0.0f, 2 * std::numbers::pi_v<float>);
            const float z = random.range(-1.0f, 1.0f);
            const float r = std::sqrt(std::max(0.0f, 1 - z * z));
            const float s = strength * (fadeOut ? 1.0f - float(i) / float(moves) : 1.0f);
            points->push_back(origin + s * glm::vec3(r * std::cos(yaw), z, r * std::sin(yaw)));
        }
        points->push_back(origin);
    };
    d->apply = [&t, points](float p) {
        const float x = p * float(points->size() - 1);
        // With 7 points, progress 0.25 gives x = 1.5, halfway between points 1 and 2. At progress
        // 1, x is 6 and there is no point 7, so k is held at 5 and the mix lands on the last
        // point.
        const std::size_t k = std::min(std::size_t(x), points->size() - 2);
        t.setLocalPosition(glm::mix((*points)[k], (*points)[k + 1], x - float(k)));
    };
    return make(std::move(d));
}

Tween Tweens::value(float from, float to, float duration, std::function<void(float)> set) {
    auto d = std::make_unique<Data>();
    d->duration = std::max(0.0f, duration);
    d->apply = [set = std::move(set), from, to](float p) {
        if (set) set(from + (to - from) * p);
    };
    return make(std::move(d));
}

// Starts empty with length 0, so add its children before the next pass: without a delay it starts,
// and ends, on that pass.
Tween Tweens::sequence() {
    auto d = std::make_unique<Data>();
    d->isSequence = true;
    return make(std::move(d));
}

Tween Tweens::delayedCall(float seconds, std::function<void()> call) {
    auto d = std::make_unique<Data>();
    d->delay = std::max(0.0f, seconds);
    // With no duration and nothing to apply, the tween completes on the first pass that reaches
    // the delay.
    d->done = std::move(call);
    return make(std::move(d));
}

void Tweens::killAll(bool complete) {
    // Walked by index because completions may add tweens and move the list's storage. Those new
    // tweens are stopped as well.
    for (auto* list : {&active_, &incoming_})
        for (std::size_t i = 0; i < list->size(); ++i) {
            Data& d = *(*list)[i];
            if (complete && !d.killed && !d.completed) runToEnd(d);
            markKilled(d);
        }
    // A caller further up, the frame pass or a completing kill, still holds a reference to one of
    // these tweens, so freeing waits for the end of a pass.
    if (updating_ || completing_) return;
    for (auto* list : {&active_, &incoming_}) {
        for (auto& d : *list) forget(*d);
        list->clear();
    }
}

void Tweens::killTweensOf(const Transform& t, bool complete) {
    for (auto* list : {&active_, &incoming_})
        for (std::size_t i = 0; i < list->size(); ++i)
            if (targets(*(*list)[i], t)) Tween(this, (*list)[i]->id).kill(complete);
}

// A sequence counts as one, whatever it contains.
std::size_t Tweens::activeCount() const {
    std::size_t n = 0;
    for (auto* list : {&active_, &incoming_})
        for (auto& d : *list) n += !d->killed && !d->completed;
    return n;
}

void Tweens::afterFrameHooks(float dt) {
    const float unscaled = world_.time().unscaledDeltaTime;
    updating_ = true;
    for (std::size_t i = 0; i < active_.size(); ++i) {
        Data& d = *active_[i];
        // An earlier tween's callback in this same pass may have stopped this one.
        if (d.killed || d.completed) continue;
        // Switching clocks midway affects later steps only; the time already gathered stays.
        d.elapsed += d.unscaled ? unscaled : dt;
        advance(d, d.elapsed);
    }
    updating_ = false;
    auto gone = [this](std::unique_ptr<Data>& d) {
        if (!d->killed && !d->completed) return false;
        forget(*d);
        return true;
    };
    active_.erase(std::remove_if(active_.begin(), active_.end(), gone), active_.end());
    // A tween made during the pass can also be killed during it. The survivors join now and
    // advance for the first time on the next frame.
    incoming_.erase(std::remove_if(incoming_.begin(), incoming_.end(), gone), incoming_.end());
    for (auto& d : incoming_) active_.push_back(std::move(d));
    incoming_.clear();
}

} // namespace eng
