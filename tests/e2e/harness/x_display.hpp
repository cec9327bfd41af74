#pragma once

// An Xvfb server of the test's own, and what a test reads from the X windows on it through Xlib:
// titles, classes, size hints, icons, geometry; closing a window the way a window manager does;
// a screenshot.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness/child_process.hpp"

namespace qel::e2e {

struct SizeHints {
    std::optional<std::pair<int, int>> min_size;
    std::optional<std::pair<int, int>> max_size;
};

struct WindowIcon {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint32_t> argb;  // one ARGB value a pixel, rows from the top
};

// What a top-level client window shows of itself.
struct ClientWindow {
    unsigned long id = 0;
    std::string title;      // _NET_WM_NAME, else WM_NAME
    std::string res_name;   // WM_CLASS, first part
    std::string res_class;  // WM_CLASS, second part
    int width = 0;
    int height = 0;
    bool viewable = false;
    SizeHints hints;
    std::vector<WindowIcon> icons;  // _NET_WM_ICON, every size given
};

class XDisplay {
public:
    // Starts Xvfb on display :<number> (inside the sandbox, whose /tmp is private). Gives
    // nullptr and the reason when it does not come up.
    static std::unique_ptr<XDisplay> start(int number, const std::filesystem::path& log_dir,
                                           std::string& error);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // ":1"
    [[nodiscard]] const std::string& name() const { return name_; }

    // Waits up to `limit` for a mapped top-level window of process `pid` (by _NET_WM_PID).
    std::optional<ClientWindow> wait_for_window(pid_t pid, std::chrono::milliseconds limit);
    // Reads the window again.
    std::optional<ClientWindow> read_window(unsigned long id);
    // Every top-level window of process `pid`.
    std::vector<unsigned long> windows_of(pid_t pid);
    // Sends WM_DELETE_WINDOW, as a window manager's close button does.
    void request_close(unsigned long id);
    // Writes a PNG of the whole screen (ImageMagick's import). Gives whether it worked.
    bool screenshot(const std::filesystem::path& png);

    struct Impl;

private:
    XDisplay(std::string name, ChildProcess server);
    std::string name_;
    ChildProcess server_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qel::e2e
