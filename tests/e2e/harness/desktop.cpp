/*
 * Puts XDisplay and WaylandDisplay behind Desktop, so a test calls one interface whichever server
 * runs. Each desktop holds a reference to its display and turns that display's own window record
 * into a ShownWindow. The two factories at the end are the only way to make either desktop, and
 * the caller keeps the display alive while the desktop is used. count_pixels stands apart: it has
 * ImageMagick convert a screenshot to a PPM and counts exact colour matches in the raw bytes.
 */
#include "e2e/harness/desktop.hpp"

#include "e2e/harness/wayland_display.hpp"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace qel::e2e {

// Every kind other than X11 is named "Wayland".
std::string display_kind_name(DisplayKind kind) {
    return kind == DisplayKind::X11 ? "X11" : "Wayland";
}

namespace {

class XDesktop final : public Desktop {
public:
    explicit XDesktop(XDisplay& display) : display_(display) {}

    [[nodiscard]] DisplayKind kind() const override { return DisplayKind::X11; }

    // WAYLAND_DISPLAY is removed so that the program finds only the X display.
    void connect(Environment& environment) const override {
        environment.erase("WAYLAND_DISPLAY");
        environment["DISPLAY"] = display_.name();
    }

    // The X record already holds what ShownWindow needs: WM_CLASS's class part becomes app_id and
    // its name part x_instance_name, while hints and icons pass through unchanged.
    std::optional<ShownWindow> wait_for_window(pid_t pid, std::chrono::milliseconds limit) override {
        const auto window = display_.wait_for_window(pid, limit);
        if (!window) return std::nullopt;
        return ShownWindow{.pid = pid,
                           .x_window = window->id,
                           .title = window->title,
                           .app_id = window->res_class,
                           .x_instance_name = window->res_name,
                           .width = window->width,
                           .height = window->height,
                           .hints = window->hints,
                           .icons = window->icons};
    }

    bool has_window(pid_t pid) override { return !display_.windows_of(pid).empty(); }

    // The X window id picks the window, so a ShownWindow made by the Wayland desktop, whose
    // x_window is 0, names no window here.
    void request_close(const ShownWindow& window) override { display_.request_close(window.x_window); }

    bool screenshot(const std::filesystem::path& png) override { return display_.screenshot(png); }

private:
    XDisplay& display_;
};

// The compositor's size limits say 0 for "none".
std::optional<std::pair<int, int>> size_limit(std::pair<int, int> size) {
    // Only both sides zero mean no limit, and a single zero side is kept: (0, 0) gives absent,
    // while (300, 0) stays (300, 0).
    if (size.first == 0 && size.second == 0) return std::nullopt;
    return size;
}

class WaylandDesktop final : public Desktop {
public:
    explicit WaylandDesktop(WaylandDisplay& display) : display_(display) {}

    [[nodiscard]] DisplayKind kind() const override { return DisplayKind::Wayland; }

    // A desktop session's compositor listens in the user's runtime folder under a plain name, and
    // that is where WebKit's sandbox looks for the socket to mount into the web process (an
    // absolute WAYLAND_DISPLAY is not mounted). So the program gets what a session gives it: a name
    // in its own runtime folder, here a link to the test compositor's socket.
    void connect(Environment& environment) const override {
        environment.erase("DISPLAY");
        environment["GDK_BACKEND"] = "wayland";
        const auto runtime = environment.find("XDG_RUNTIME_DIR");
        // Without XDG_RUNTIME_DIR there is no folder for a link, so WAYLAND_DISPLAY gets the
        // socket's own path.
        if (runtime == environment.end()) {
            environment["WAYLAND_DISPLAY"] = display_.socket();
            return;
        }
        // A socket ".../wayland-1" becomes a link "<runtime>/wayland-1", and WAYLAND_DISPLAY
        // becomes "wayland-1".
        const std::filesystem::path name = display_.socket().filename();
        const std::filesystem::path link = std::filesystem::path(runtime->second) / name;
        // An existing link of that name is kept as it is, and a failure to make one is ignored, so
        // WAYLAND_DISPLAY names the link either way.
        std::error_code ignored;
        if (!std::filesystem::is_symlink(link, ignored)) {
            std::filesystem::create_symlink(display_.socket(), link, ignored);
        }
        environment["WAYLAND_DISPLAY"] = name.string();
    }

    std::optional<ShownWindow> wait_for_window(pid_t pid, std::chrono::milliseconds limit) override {
        const auto toplevel = display_.wait_for_toplevel(pid, limit);
        if (!toplevel) return std::nullopt;
        // The compositor gives no X window, instance name or icon, so those stay 0, absent and
        // empty; its zero size limits become absent through size_limit.
        return ShownWindow{.pid = pid,
                           .x_window = 0,
                           .title = toplevel->title,
                           .app_id = toplevel->app_id,
                           .x_instance_name = std::nullopt,
                           .width = toplevel->width,
                           .height = toplevel->height,
                           .hints = {.min_size = size_limit(toplevel->min_size),
                                     .max_size = size_limit(toplevel->max_size)},
                           .icons = {}};
    }

    bool has_window(pid_t pid) override {
        // An absent toplevel list counts as no windows.
        for (const auto& toplevel : display_.toplevels().value_or(std::vector<WaylandToplevel>{})) {
            if (toplevel.pid == pid) return true;
        }
        return false;
    }

    // The compositor is asked to close by process id, not by a window id.
    void request_close(const ShownWindow& window) override { display_.request_close(window.pid); }

    bool screenshot(const std::filesystem::path& png) override { return display_.screenshot(png); }

private:
    WaylandDisplay& display_;
};

}  // namespace

std::optional<std::size_t> count_pixels(const std::filesystem::path& png, std::uint32_t rgb) {
    // ImageMagick writes a binary PPM: "P6 <width> <height> 255", one whitespace, RGB bytes.
    const std::filesystem::path ppm = png.string() + ".count.ppm";
    const auto converted = run_command({"/usr/bin/convert", png.string(), "-depth", "8", ppm.string()},
                                       png.string() + ".count.log");
    const std::string data = read_file(ppm);
    std::error_code ignored;
    std::filesystem::remove(ppm, ignored);
    // A convert ended by a signal leaves code empty, which is not 0, so that case also gives
    // absent.
    if (converted.code != 0) return std::nullopt;
    std::size_t at = 0;
    std::string fields[4];
    // Reads the four header tokens, skipping the whitespace before each; for "P6\n2 1\n255\n" they
    // are "P6", "2", "1" and "255".
    for (std::string& field : fields) {
        while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) field += data[at++];
    }
    // Steps over the single whitespace byte that ends the header, so that at points to the first
    // RGB byte.
    ++at;
    if (fields[0] != "P6" || fields[3] != "255") return std::nullopt;
    const std::size_t pixels = std::stoul(fields[1]) * std::stoul(fields[2]);
    // Fewer than 3 bytes per pixel means a cut-off file; a 2 by 1 image needs 6 bytes after the
    // header.
    if (data.size() < at + 3 * pixels) return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data() + at);
    std::size_t count = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        // Packs the three bytes as 0xRRGGBB to compare with rgb: bytes 0x12, 0x34 and 0x56 give
        // 0x123456.
        const std::uint32_t pixel = (std::uint32_t{bytes[3 * i]} << 16) |
                                    (std::uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
        if (pixel == rgb) ++count;
    }
    return count;
}

std::unique_ptr<Desktop> make_x_desktop(XDisplay& display) {
    return std::make_unique<XDesktop>(display);
}

std::unique_ptr<Desktop> make_wayland_desktop(WaylandDisplay& display) {
    return std::make_unique<WaylandDesktop>(display);
}

}  // namespace qel::e2e
