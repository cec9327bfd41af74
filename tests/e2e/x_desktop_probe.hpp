#pragma once

// The test's own connection to an X display, for what a window manager and a desktop's launcher
// would otherwise see and do: whose window has the keyboard focus, taking the focus away, the
// server's clock (which startup-notification ids carry) and the startup-notification messages
// programs send when a launch is complete. Xlib stays in its source file: its macros clash with
// GoogleTest.

#include <memory>
#include <string>
#include <vector>

namespace qel::e2e {

class XDesktopProbe {
public:
    // Connects to display `name`; `open()` says whether it worked.
    explicit XDesktopProbe(const std::string& name);
    ~XDesktopProbe();
    XDesktopProbe(const XDesktopProbe&) = delete;
    XDesktopProbe& operator=(const XDesktopProbe&) = delete;

    [[nodiscard]] bool open() const;
    // Takes the focus away from every window, as when the user turns to another program.
    void focus_nothing();
    // The window that has the focus (0: none).
    [[nodiscard]] unsigned long focused_window();
    // The server's time now: the timestamp of a property change on a window of the test's own.
    [[nodiscard]] unsigned long server_time();

    // From now on, collects the startup-notification messages sent to the root window
    // (_NET_STARTUP_INFO_BEGIN and _NET_STARTUP_INFO), as a launcher listens for them.
    void watch_startup_notification();
    // Every complete message so far ("remove: ID=..."), oldest first.
    [[nodiscard]] std::vector<std::string> startup_messages();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace qel::e2e
