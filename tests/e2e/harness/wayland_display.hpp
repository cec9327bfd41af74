#pragma once

// A headless weston of the test's own (Debian's weston, headless backend with the pixman renderer,
// desktop shell), and what
// a test reads from the compositor about the windows on it: app id, title, window geometry, size
// limits. Closing a window sends xdg_toplevel.close from the compositor, as a desktop's close
// button does. Both go through the harness's weston module (weston_probe_module.cpp).

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness/child_process.hpp"

namespace qel::e2e {

// A mapped desktop surface as the compositor holds it.
struct WaylandToplevel {
    pid_t pid = 0;
    std::string app_id;  // xdg_toplevel.set_app_id
    std::string title;   // xdg_toplevel.set_title
    int width = 0;       // xdg_surface window geometry: the window without its client-side shadow
    int height = 0;
    std::pair<int, int> min_size;  // xdg_toplevel.set_min_size; 0 means no limit
    std::pair<int, int> max_size;  // xdg_toplevel.set_max_size; 0 means no limit
    bool activated = false;
};

class WaylandDisplay {
public:
    // Starts weston with its runtime folder (mode 0700) and log inside `scratch`. Gives nullptr
    // and the reason when it does not come up.
    static std::unique_ptr<WaylandDisplay> start(const std::filesystem::path& scratch,
                                                 std::string& error);
    ~WaylandDisplay();
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    // The compositor's socket as an absolute path: a client's WAYLAND_DISPLAY, whatever its own
    // XDG_RUNTIME_DIR.
    [[nodiscard]] const std::filesystem::path& socket() const { return socket_; }

    // Every mapped desktop surface; absent when the compositor does not answer.
    std::optional<std::vector<WaylandToplevel>> toplevels();
    // Waits up to `limit` for a mapped surface of process `pid`.
    std::optional<WaylandToplevel> wait_for_toplevel(pid_t pid, std::chrono::milliseconds limit);
    // Asks every window of process `pid` to close; gives how many were asked.
    int request_close(pid_t pid);
    // Asks every window of process `pid` to take a window geometry of `width` x `height`, as a
    // user's drag does; gives how many were asked.
    int request_size(pid_t pid, int width, int height);
    // Clicks the left button at `x`, `y` of the window geometry of process `pid`'s window, with
    // the compositor's own pointer. Gives whether the window was there.
    bool click(pid_t pid, int x, int y);
    // Writes a PNG of the output's last frame. Gives whether it worked.
    bool screenshot(const std::filesystem::path& png);

private:
    WaylandDisplay(std::filesystem::path socket, std::filesystem::path probe, ChildProcess server);
    std::optional<std::string> ask(const std::string& request);

    std::filesystem::path socket_;
    std::filesystem::path probe_;
    ChildProcess server_;
};

}  // namespace qel::e2e
