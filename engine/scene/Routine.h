#pragma once
// Step-wise routines: C++20 coroutines that the scene resumes after a wait.
//
//     Routine Flash() {
//         light->intensity = 3;
//         co_await WaitSeconds{0.1f};
//         light->intensity = 1;
//         co_await NextFrame{};
//     }
//     StartRoutine(Flash());
//
// A routine runs at once up to its first wait. Waits on game time: NextFrame resumes in the
// next frame's routine pass, WaitSeconds once game time has advanced that much, NextFixedStep
// after the next fixed step.

#include <coroutine>
#include <exception>
#include <utility>

namespace sm {

class Routine {
public:
    enum class Wait { None, Frame, Seconds, FixedStep };

    struct promise_type {
        Wait wait = Wait::None;
        double seconds = 0; // for Seconds: how long, turned into a due time when it suspends
        double due = 0;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    bool Done() const { return !handle_ || handle_.done(); }
    promise_type& Promise() const { return handle_.promise(); }
    void Resume() {
        if (!Done())
            handle_.resume();
    }

private:
    void Reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
template <Routine::Wait W> struct WaitFor {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = W;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};
} // namespace detail

struct NextFrame : detail::WaitFor<Routine::Wait::Frame> {};
struct NextFixedStep : detail::WaitFor<Routine::Wait::FixedStep> {};
struct WaitSeconds : detail::WaitFor<Routine::Wait::Seconds> {
    explicit WaitSeconds(float s) { seconds = s; }
};

} // namespace sm
