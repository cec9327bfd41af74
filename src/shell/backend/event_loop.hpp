#pragma once

// The shell's event loop: GTK on the process's main thread, without GtkApplication (which would
// parse the command line and register on the session bus). The program class and name, which
// become WM_CLASS and the Wayland app id, are the application identifier. GTK never sees argv.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/support/result.hpp"

namespace shell::backend {

struct EventLoopError {
    enum class Kind { NotOnMainThread, NoDisplay };
    Kind kind = Kind::NoDisplay;
    std::string detail;

    // `NoDisplay("cannot open display: :5")`
    [[nodiscard]] std::string debug_text() const;
};

class EventLoop {
public:
    // Initialises GTK on the calling thread, which must be the process's main thread. Fails when
    // no display can be opened.
    [[nodiscard]] static Result<std::unique_ptr<EventLoop>, EventLoopError> create(
        std::string_view application_id);

    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Calls `on_ready` from the loop before anything else is dispatched (the ready signal), then
    // dispatches until `quit`. Gives the code passed to `quit`.
    int run(std::function<void()> on_ready);

    // Ends `run` with `exit_code` once the current dispatch returns.
    void quit(int exit_code);

private:
    EventLoop();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace shell::backend
