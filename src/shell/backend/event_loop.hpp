#pragma once

// The shell's event loop: GTK on the process's main thread. The program class and name, which
// become WM_CLASS and the Wayland app id, are the application identifier. GTK never sees argv.
// The loop also holds the program's GtkApplication under the same identifier, which registers it
// on the session bus (one instance per user), but never runs it: GTK's own start-up and
// g_application_run would end the process without a display and parse the command line.

#include <gio/gio.h>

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

    // How registering on the session bus went.
    enum class Registration {
        Primary,        // this process runs the application (so does one without a session bus)
        OtherInstance,  // another process has it: it was asked to present its windows
    };

    // Registers the application on the session bus. When another process of the same user already
    // runs it, activates that one (passing on this launch's startup-notification id), flushes
    // the bus and gives OtherInstance: this process should then end at once, having started
    // nothing. A failed registration is one line on standard error; the process goes on as
    // Primary without the bus.
    [[nodiscard]] Registration register_application();

    // Called from the loop when another launch activates this process (GTK has taken the
    // startup-notification id of the launch, so presenting a window now raises it).
    void on_activate(std::function<void()> handler);

    // The session bus the application registered on; null without one.
    [[nodiscard]] GDBusConnection* session_bus() const;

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
