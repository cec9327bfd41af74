/*
 * Starts a private Xvfb as a child process, polls until Xlib can connect, and keeps that one
 * connection in Impl for every later request. windows_of picks the root's children whose
 * _NET_WM_PID matches; read_window turns one window's attributes and properties into a
 * ClientWindow; wait_for_window repeats both until a viewable window shows. The reads call XSync
 * first, and X errors go to a handler that ignores them, so a window that has vanished reads as
 * empty. request_close sends the window a client message, and screenshot runs ImageMagick's import
 * against the display's name. The destructor closes the connection before it stops Xvfb.
 */
#include "e2e/harness/x_display.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <thread>

namespace qel::e2e {

namespace {

// Windows of the program under test come and go while the harness reads them; a request about
// a window that has just gone fails with BadWindow, which must not end the test (Xlib's default
// handler exits the process). Such a read then simply finds nothing.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Owns the connection that start opens; it is closed when the Impl is destroyed.
struct XDisplay::Impl {
    Display* display = nullptr;
    ~Impl() {
        if (display != nullptr) XCloseDisplay(display);
    }

    // With only_if_exists False, a name not yet known to the server is interned rather than giving
    // None.
    Atom atom(const char* name) const { return XInternAtom(display, name, False); }

    // The items of a property of 32-bit format, as longs (Xlib's representation).
    std::vector<unsigned long> cardinals(Window window, const char* name) const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> out;
        // The length is counted in 32-bit units, so 1 << 24 takes the whole of any property in
        // practice. Delete is False, and any type is accepted.
        if (XGetWindowProperty(display, window, atom(name), 0, 1 << 24, False, AnyPropertyType,
                               &type, &format, &count, &after, &data) == Success &&
            data != nullptr) {
            // Xlib hands format-32 data to the client as an array of longs, even where long is 64
            // bits. Any other format gives an empty result.
            if (format == 32) {
                const auto* items = reinterpret_cast<const unsigned long*>(data);
                out.assign(items, items + count);
            }
            // Freed whenever Xlib returned data, whatever its format.
            XFree(data);
        }
        return out;
    }

    std::string text(Window window, const char* name) const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::string out;
        // 1 << 20 units of four bytes allows up to 4 MiB of text.
        if (XGetWindowProperty(display, window, atom(name), 0, 1 << 20, False, AnyPropertyType,
                               &type, &format, &count, &after, &data) == Success &&
            data != nullptr) {
            // For format 8, count is in bytes; the bytes are kept as they are, with no conversion
            // of encoding.
            if (format == 8) out.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        return out;
    }
};

std::unique_ptr<XDisplay> XDisplay::start(int number, const std::filesystem::path& log_dir,
                                          std::string& error) {
    // Appended rather than `":" + std::to_string(...)`, on which GCC 12 at -O3 raises a false
    // -Wrestrict.
    const std::string name = std::string(":").append(std::to_string(number));
    // -nolisten tcp leaves only the local socket. -noreset keeps the server's state when its last
    // client leaves. -nolock skips the lock file.
    ChildProcess server({.argv = {"/usr/bin/Xvfb", name, "-screen", "0", "1600x1200x24",
                                  "-nolisten", "tcp", "-noreset", "-nolock"},
                         .environment = base_environment(),
                         .stdout_file = log_dir / "xvfb.out",
                         .stderr_file = log_dir / "xvfb.err"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Display* display = nullptr;
    // Each round waits up to 50 ms for Xvfb to exit, which also paces the connection attempts. An
    // exit at any point before a connection counts as failure, reported with Xvfb's stderr.
    while (display == nullptr && std::chrono::steady_clock::now() < deadline) {
        if (auto ended = server.wait_for_exit(std::chrono::milliseconds(50))) {
            error = "Xvfb ended at once (" + ended->describe() + "): " + server.stderr_text();
            return nullptr;
        }
        // Gives null until Xvfb listens on the display.
        display = XOpenDisplay(name.c_str());
    }
    if (display == nullptr) {
        error = "Xvfb did not accept connections on " + name;
        return nullptr;
    }
    // The handler applies to the whole process, to every Xlib connection in it.
    XSetErrorHandler(&ignore_x_error);
    // The constructor is private, so make_unique cannot be used here.
    auto out = std::unique_ptr<XDisplay>(new XDisplay(name, std::move(server)));
    out->impl_->display = display;
    return out;
}

XDisplay::XDisplay(std::string name, ChildProcess server)
    : name_(std::move(name)), server_(std::move(server)), impl_(std::make_unique<Impl>()) {}

XDisplay::~XDisplay() {
    // The connection goes first, so Xvfb never sees a live client when SIGTERM arrives; stop is
    // given 5 s.
    impl_.reset();
    server_.stop(SIGTERM, std::chrono::seconds(5));
}

std::vector<unsigned long> XDisplay::windows_of(pid_t pid) {
    Display* display = impl_->display;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<unsigned long> out;
    // Makes the server finish this connection's earlier requests before the tree is read.
    XSync(display, False);
    // Only direct children of the root are read; a nonzero result means success.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            const auto owner = impl_->cardinals(children[i], "_NET_WM_PID");
            // Only the first item of _NET_WM_PID is compared; windows without the property are
            // skipped.
            if (!owner.empty() && static_cast<pid_t>(owner[0]) == pid) out.push_back(children[i]);
        }
        if (children != nullptr) XFree(children);
    }
    return out;
}

std::optional<ClientWindow> XDisplay::read_window(unsigned long id) {
    Display* display = impl_->display;
    XSync(display, False);
    XWindowAttributes attributes{};
    // Gives zero for a window that is gone (the error itself is ignored), which becomes nullopt.
    if (XGetWindowAttributes(display, id, &attributes) == 0) return std::nullopt;
    ClientWindow window{.id = id,
                        .title = impl_->text(id, "_NET_WM_NAME"),
                        .res_name = {},
                        .res_class = {},
                        .width = attributes.width,
                        .height = attributes.height,
                        .viewable = attributes.map_state == IsViewable,
                        .hints = {},
                        .icons = {}};
    // text only reads format-8 data, so an empty or non-text _NET_WM_NAME falls back to WM_NAME.
    if (window.title.empty()) window.title = impl_->text(id, "WM_NAME");
    XClassHint class_hint{};
    // Xlib allocates the two strings; they are copied first and then freed.
    if (XGetClassHint(display, id, &class_hint) != 0) {
        window.res_name = class_hint.res_name;
        window.res_class = class_hint.res_class;
        XFree(class_hint.res_name);
        XFree(class_hint.res_class);
    }
    XSizeHints hints{};
    long supplied = 0;
    // Only the min and max sizes are taken, each only when its flag is set.
    if (XGetWMNormalHints(display, id, &hints, &supplied) != 0) {
        if ((hints.flags & PMinSize) != 0) window.hints.min_size = {{hints.min_width, hints.min_height}};
        if ((hints.flags & PMaxSize) != 0) window.hints.max_size = {{hints.max_width, hints.max_height}};
    }
    const auto icon_data = impl_->cardinals(id, "_NET_WM_ICON");
    // _NET_WM_ICON holds, for each size, a width, a height, then width × height ARGB values. A
    // 16×16 icon takes 2 + 256 = 258 items, so the next one starts at 258.
    for (std::size_t at = 0; at + 2 <= icon_data.size();) {
        WindowIcon icon{.width = static_cast<unsigned>(icon_data[at]),
                        .height = static_cast<unsigned>(icon_data[at + 1]),
                        .argb = {}};
        const std::size_t pixels = std::size_t{icon.width} * icon.height;
        at += 2;
        // A truncated icon ends the reading; the icons read before it are kept.
        if (at + pixels > icon_data.size()) break;
        for (std::size_t i = 0; i < pixels; ++i) {
            // Each long holds one pixel, and the cast keeps its low 32 bits.
            icon.argb.push_back(static_cast<std::uint32_t>(icon_data[at + i]));
        }
        at += pixels;
        window.icons.push_back(std::move(icon));
    }
    return window;
}

// Polls every 50 ms and gives the first viewable window; windows that are not mapped are passed
// over until they are.
std::optional<ClientWindow> XDisplay::wait_for_window(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const unsigned long id : windows_of(pid)) {
            auto window = read_window(id);
            if (window && window->viewable) return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

void XDisplay::request_close(unsigned long id) {
    Display* display = impl_->display;
    XEvent event{};
    // The ICCCM form: type WM_PROTOCOLS, format 32, WM_DELETE_WINDOW in l[0], a timestamp in l[1].
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = impl_->atom("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(impl_->atom("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    // With NoEventMask the event goes to the client that made the window.
    XSendEvent(display, id, False, NoEventMask, &event);
    // Flushed here because no later call on this connection may come to send the request.
    XFlush(display);
}

bool XDisplay::screenshot(const std::filesystem::path& png) {
    Environment environment = base_environment();
    environment["DISPLAY"] = name_;
    ChildProcess import({.argv = {"/usr/bin/import", "-window", "root", png.string()},
                         .environment = environment,
                         .stdout_file = png.string() + ".log",
                         .stderr_file = png.string() + ".err"});
    // Waits up to 60 s. A timeout gives an empty status, and with a nonzero exit code that reads
    // as failure.
    const auto status = import.wait_for_exit(std::chrono::seconds(60));
    return status && status->code == 0;
}

}  // namespace qel::e2e
