#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/scene/Routine.hpp"

namespace eng {

class Component;
struct Time;

// Runs the routines of one world. Each routine resumes at most once per pass; routines started
// during a pass wait for the next pass of their kind.
class RoutineScheduler {
public:
    enum class Pass { Frame, EndOfFrame, PhysicsStep };

    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle start(Component* owner, Routine routine);
    void stop(RoutineHandle h);
    void stopAllOf(const Component* owner);
    bool isRunning(RoutineHandle h) const;
    void run(Pass pass);
    std::size_t count() const { return live_; }
    // Set by the world while a frame runs; a wait that begins between frames ends in the coming one.
    void setInFrame(bool on) { inFrame_ = on; }

private:
    struct Entry {
        std::uint64_t id = 0;
        Routine::Handle handle;
        Component* owner = nullptr;
        std::uint64_t parent = 0;   // the routine waiting on this one, if any
        std::uint64_t child = 0;    // the routine this one waits on
        double deadline = 0;
        std::int64_t suspendedFrame = 0;
        bool dead = false;
    };

    std::uint64_t launch(Component* owner, Routine::Handle h, std::uint64_t parent);
    void resume(std::size_t index);
    void afterSuspend(std::size_t index);
    bool ready(const Entry& e, Pass pass) const;
    void finish(std::size_t index);
    void kill(std::size_t index);
    void compact();

    const Time& time_;
    std::vector<Entry> entries_;
    std::unordered_map<std::uint64_t, std::size_t> index_;
    std::uint64_t nextId_ = 1;
    std::uint64_t running_ = 0;    // id of the routine being resumed, 0 outside a resume
    std::size_t live_ = 0;
    std::size_t deadCount_ = 0;
    bool inFrame_ = false;
};

} // namespace eng
