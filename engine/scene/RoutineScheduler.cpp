#include "engine/scene/RoutineScheduler.hpp"

#include <cstdio>
#include <exception>

#include "engine/core/Time.hpp"

namespace eng {

void Routine::promise_type::unhandled_exception() {
    // The game's logic reports no errors through exceptions; one escaping a routine is a bug.
    std::fputs("fatal: exception escaped a routine\n", stderr);
    std::terminate();
}

namespace {
// Frame times arrive as floats summed into doubles; a wait of exactly n frames must not slip by one.
constexpr double kTimeSlack = 1e-6;
} // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (!e.dead && e.handle) e.handle.destroy();
}

RoutineHandle RoutineScheduler::start(Component* owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    return RoutineHandle{launch(owner, h, 0)};
}

std::uint64_t RoutineScheduler::launch(Component* owner, Routine::Handle h, std::uint64_t parent) {
    const std::uint64_t id = nextId_++;
    Entry e;
    e.id = id;
    e.handle = h;
    e.owner = owner;
    e.parent = parent;
    index_[id] = entries_.size();
    entries_.push_back(e);
    ++live_;
    resume(entries_.size() - 1);
    return id;
}

void RoutineScheduler::resume(std::size_t index) {
    const std::uint64_t id = entries_[index].id;
    const std::uint64_t outer = running_;
    running_ = id;
    entries_[index].handle.promise().wait = Routine::Wait::None;
    entries_[index].handle.resume();
    running_ = outer;
    // The vector may have grown while the routine ran; find the entry again by id.
    const std::size_t at = index_.at(id);
    if (entries_[at].dead) {
        // Stopped while it ran: the frame could not be destroyed from inside itself.
        entries_[at].handle.destroy();
        entries_[at].handle = {};
        return;
    }
    if (entries_[at].handle.done()) finish(at);
    else afterSuspend(at);
}

void RoutineScheduler::afterSuspend(std::size_t index) {
    auto& p = entries_[index].handle.promise();
    // frameCount counts finished frames: between frames the coming frame is the next one.
    entries_[index].suspendedFrame = inFrame_ ? time_.frameCount : time_.frameCount - 1;
    switch (p.wait) {
    case Routine::Wait::Seconds: entries_[index].deadline = time_.time + p.amount; break;
    case Routine::Wait::RealSeconds: entries_[index].deadline = time_.unscaledTime + p.amount; break;
    case Routine::Wait::Child: {
        Routine::Handle child = std::exchange(p.child, {});
        const std::uint64_t self = entries_[index].id;
        Component* owner = entries_[index].owner;
        const std::uint64_t childId = launch(owner, child, self);
        // The child may already have finished (and cleared the link); only a running one is waited on.
        auto it = index_.find(childId);
        if (it != index_.end() && !entries_[it->second].dead && entries_[it->second].handle)
            entries_[index_.at(self)].child = childId;
        break;
    }
    default: break;
    }
}

bool RoutineScheduler::ready(const Entry& e, Pass pass) const {
    const Routine::Wait w = e.handle.promise().wait;
    switch (pass) {
    case Pass::PhysicsStep: return w == Routine::Wait::PhysicsStep;
    case Pass::EndOfFrame: return w == Routine::Wait::EndOfFrame;
    case Pass::Frame: break;
    }
    if (e.suspendedFrame >= time_.frameCount) return false;   // never in the frame it began waiting
    switch (w) {
    case Routine::Wait::None:
    case Routine::Wait::NextFrame: return true;
    case Routine::Wait::Seconds: return time_.time + kTimeSlack >= e.deadline;
    case Routine::Wait::RealSeconds: return time_.unscaledTime + kTimeSlack >= e.deadline;
    case Routine::Wait::Until: return !e.handle.promise().condition || e.handle.promise().condition();
    case Routine::Wait::Child: return e.child == 0;
    default: return false;
    }
}

void RoutineScheduler::run(Pass pass) {
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (entries_[i].dead || !entries_[i].handle) continue;
        if (ready(entries_[i], pass)) resume(i);
    }
    if (deadCount_ > 0) compact();
}

void RoutineScheduler::finish(std::size_t index) {
    const std::uint64_t parent = entries_[index].parent;
    kill(index);
    if (parent) {
        auto it = index_.find(parent);
        if (it != index_.end()) entries_[it->second].child = 0;
    }
}

void RoutineScheduler::kill(std::size_t index) {
    Entry& e = entries_[index];
    if (e.dead) return;
    e.dead = true;
    --live_;
    ++deadCount_;
    const std::uint64_t child = e.child;
    if (e.id != running_ && e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
    if (child) {
        auto it = index_.find(child);
        if (it != index_.end()) kill(it->second);
    }
}

void RoutineScheduler::stop(RoutineHandle h) {
    auto it = index_.find(h.id);
    if (it != index_.end()) kill(it->second);
}

void RoutineScheduler::stopAllOf(const Component* owner) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].dead && entries_[i].owner == owner) kill(i);
}

bool RoutineScheduler::isRunning(RoutineHandle h) const {
    auto it = index_.find(h.id);
    return it != index_.end() && !entries_[it->second].dead;
}

void RoutineScheduler::compact() {
    if (running_) return;   // indices must stay put while a routine is being resumed
    std::size_t out = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].dead) {
            index_.erase(entries_[i].id);
            continue;
        }
        if (out != i) entries_[out] = entries_[i];
        index_[entries_[out].id] = out;
        ++out;
    }
    entries_.resize(out);
    deadCount_ = 0;
}

} // namespace eng
