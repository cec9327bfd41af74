#pragma once

// Named threads with a chosen stack size. The closure's result comes back through `join`; a fatal
// error that ends the closure (its report already written on that thread) comes back as
// `ThreadFailed`.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <pthread.h>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "shell/runtime/system_error.hpp"
#include "shell/support/result.hpp"

namespace shell::runtime {

// The outcome of a thread whose closure ended with a fatal error.
struct ThreadFailed {
    [[nodiscard]] std::string debug_text() const { return "the thread ended with a fatal error"; }
};

namespace detail {

// One started OS thread. Joins it on destruction when nobody has, so that the closure never
// outlives what it writes into.
class NativeThread {
public:
    // Starts `body` on a new thread named `name` with `stack_size` bytes of stack. `body` returns
    // false when the closure ended with a fatal error.
    [[nodiscard]] static Result<NativeThread, SystemError> start(std::string name,
                                                                 std::size_t stack_size,
                                                                 std::function<void()> body);
    NativeThread(NativeThread&& other) noexcept;
    NativeThread& operator=(NativeThread&&) = delete;
    NativeThread(const NativeThread&) = delete;
    ~NativeThread();

    // Waits without a time limit until the thread has ended. Returns whether its closure ended
    // normally.
    bool join();

private:
    struct Start;
    NativeThread(pthread_t handle, std::shared_ptr<bool> succeeded);
    std::optional<pthread_t> handle_;
    std::shared_ptr<bool> succeeded_;
};

}  // namespace detail

template <class T>
class [[nodiscard]] JoinHandle {
public:
    JoinHandle(detail::NativeThread thread, std::shared_ptr<std::optional<T>> slot)
        : thread_(std::move(thread)), slot_(std::move(slot)) {}

    // Waits until the thread has ended and takes its closure's result by move.
    Result<T, ThreadFailed> join() && {
        if (!thread_.join() || !slot_->has_value()) return Failure{ThreadFailed{}};
        return std::move(**slot_);
    }

private:
    detail::NativeThread thread_;
    std::shared_ptr<std::optional<T>> slot_;
};

// Starts `closure` on a new thread named `name` with a stack of `stack_size` bytes. The closure
// is moved into the thread. Gives the join handle, or the system's error when the thread cannot
// be created.
template <class F>
[[nodiscard]] Result<JoinHandle<std::invoke_result_t<F&>>, SystemError> spawn(std::string name,
                                                                             std::size_t stack_size,
                                                                             F closure) {
    using T = std::invoke_result_t<F&>;
    auto slot = std::make_shared<std::optional<T>>();
    // std::function needs a copyable callable; the closure may own move-only values.
    auto owned = std::make_shared<F>(std::move(closure));
    auto started = detail::NativeThread::start(
        std::move(name), stack_size, [slot, owned]() { slot->emplace(std::invoke(*owned)); });
    if (!started.ok()) return Failure{std::move(started).error()};
    return JoinHandle<T>(std::move(started).value(), std::move(slot));
}

}  // namespace shell::runtime
