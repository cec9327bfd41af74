#pragma once

// The display a program under test runs on, X11 (Xvfb) or Wayland (headless weston), behind one
// interface, so that the same checks of a window run on both: how a program is pointed at the
// display, what the display shows of the program's window, and closing it the way a desktop does.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness/child_process.hpp"
#include "e2e/harness/x_display.hpp"

namespace qel::e2e {

enum class DisplayKind { X11, Wayland };

// "X11", "Wayland": for test names.
std::string display_kind_name(DisplayKind kind);

// A program's top-level window as the display server (X11) or the compositor (Wayland) sees it.
struct ShownWindow {
    pid_t pid = 0;
    unsigned long x_window = 0;  // X11 only
    std::string title;
    // What a desktop matches to the program's desktop entry: WM_CLASS's class part on X11, the
    // xdg_toplevel app id on Wayland.
    std::string app_id;
    std::optional<std::string> x_instance_name;  // WM_CLASS's name part; X11 only
    // X11: the window's size (no window manager, so no frame). Wayland: the window geometry,
    // which holds the client-side title bar but not the shadow.
    int width = 0;
    int height = 0;
    SizeHints hints;
    std::vector<WindowIcon> icons;  // _NET_WM_ICON; Wayland has no window icon
};

class Desktop {
public:
    virtual ~Desktop() = default;
    [[nodiscard]] virtual DisplayKind kind() const = 0;
    // Points a program's environment at this display and at it alone: DISPLAY for X11; for
    // Wayland WAYLAND_DISPLAY and GDK_BACKEND=wayland, with DISPLAY removed, so that GTK cannot
    // fall back to X.
    virtual void connect(Environment& environment) const = 0;
    // Waits up to `limit` for a mapped top-level window of process `pid`.
    virtual std::optional<ShownWindow> wait_for_window(pid_t pid, std::chrono::milliseconds limit) = 0;
    // Whether process `pid` has any top-level window now.
    virtual bool has_window(pid_t pid) = 0;
    // Asks the window to close, as a desktop's close button does (X11: WM_DELETE_WINDOW;
    // Wayland: xdg_toplevel.close from the compositor).
    virtual void request_close(const ShownWindow& window) = 0;
    // Writes a PNG of the whole screen. Gives whether it worked.
    virtual bool screenshot(const std::filesystem::path& png) = 0;
};

// How many pixels of a screenshot (PNG) have exactly the colour `rgb` (0xRRGGBB); absent when
// the file cannot be read.
std::optional<std::size_t> count_pixels(const std::filesystem::path& png, std::uint32_t rgb);

class WaylandDisplay;

// The desktop of an X display or of a Wayland compositor; the caller keeps the display alive.
std::unique_ptr<Desktop> make_x_desktop(XDisplay& display);
std::unique_ptr<Desktop> make_wayland_desktop(WaylandDisplay& display);

}  // namespace qel::e2e
