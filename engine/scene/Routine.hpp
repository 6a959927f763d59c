#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

// A timed routine: a C++20 coroutine started on a component with Component::startRoutine. It runs at
// once up to its first wait, then resumes after each wait:
//     co_await seconds(2);          // scaled game time (stops while the time scale is 0)
//     co_await realSeconds(2);      // unscaled time
//     co_await nextFrame();         // after the frame hooks of the next frame
//     co_await endOfFrame();        // after the late-frame hooks of this frame
//     co_await physicsStep();       // after the next physics step
//     co_await until([&] { return ready; });   // checked once a frame
//     co_await otherRoutine();      // runs it and waits until it ends
// It stops when it returns, when stopped through its handle, and when its component's object is
// deactivated or destroyed.
class Routine {
public:
    enum class Wait : std::uint8_t { None, Seconds, RealSeconds, NextFrame, EndOfFrame, PhysicsStep, Until, Child };

    struct promise_type {
        // User-declared so that g++ never aggregate-initialises the promise from the routine's arguments.
        promise_type() {}

        Wait wait = Wait::None;
        double amount = 0;                 // seconds of a timed wait, until the scheduler takes it
        std::function<bool()> condition;   // for Until
        std::coroutine_handle<promise_type> child;   // for Child: the routine waited on, not yet started

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    explicit operator bool() const { return bool(h_); }
    Handle release() { return std::exchange(h_, {}); }

    // co_await on a routine runs it as a child of the awaiting one.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        void await_suspend(Handle parent) noexcept {
            parent.promise().wait = Wait::Child;
            parent.promise().child = child;
        }
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

private:
    Handle h_;
};

// What a routine waits on; each sets the wait on the suspending routine's promise.
struct WaitAwaiter {
    Routine::Wait kind;
    double amount = 0;
    std::function<bool()> condition;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        auto& p = h.promise();
        p.wait = kind;
        p.amount = amount;
        p.condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};

inline WaitAwaiter seconds(double s) { return {Routine::Wait::Seconds, s, {}}; }
inline WaitAwaiter realSeconds(double s) { return {Routine::Wait::RealSeconds, s, {}}; }
inline WaitAwaiter nextFrame() { return {Routine::Wait::NextFrame, 0, {}}; }
inline WaitAwaiter endOfFrame() { return {Routine::Wait::EndOfFrame, 0, {}}; }
inline WaitAwaiter physicsStep() { return {Routine::Wait::PhysicsStep, 0, {}}; }
inline WaitAwaiter until(std::function<bool()> condition) { return {Routine::Wait::Until, 0, std::move(condition)}; }

// Names one running routine; empty when it never started. Test it with World::isRunning or
// Component::isRunning, stop it with Component::stopRoutine.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

} // namespace eng
