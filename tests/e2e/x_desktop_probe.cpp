/*
 * Wraps one Xlib connection in an opaque Impl, so callers see only plain integers and strings. The
 * focus calls act on the server and sync at once, and server_time reads the server's clock by
 * making a property change on a throwaway window and waiting for its notification.
 * watch_startup_notification must run before startup_messages: it interns the two message atoms
 * and selects on the root window. startup_messages then drains the queued events, joins 20-byte
 * client-message chunks in `partial` until a NUL ends a message, and keeps every finished message
 * in `messages` across calls.
 */
#include "e2e/x_desktop_probe.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qel::e2e {

struct XDesktopProbe::Impl {
    Display* display = nullptr;
    Atom begin = None;  // _NET_STARTUP_INFO_BEGIN: the first 20 bytes of a message
    Atom more = None;   // _NET_STARTUP_INFO: the next 20
    std::string partial;
    std::vector<std::string> messages;
};

XDesktopProbe::XDesktopProbe(const std::string& name) : impl_(std::make_unique<Impl>()) {
    impl_->display = XOpenDisplay(name.c_str());
}

XDesktopProbe::~XDesktopProbe() {
    if (impl_->display != nullptr) XCloseDisplay(impl_->display);
}

bool XDesktopProbe::open() const { return impl_->display != nullptr; }

void XDesktopProbe::focus_nothing() {
    XSetInputFocus(impl_->display, None, RevertToNone, CurrentTime);
    XSync(impl_->display, False);
}

unsigned long XDesktopProbe::focused_window() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(impl_->display, &focus, &revert);
    return focus;
}

unsigned long XDesktopProbe::server_time() {
    Display* display = impl_->display;
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, probe, PropertyChangeMask);
    const unsigned char byte = 't';
    XChangeProperty(display, probe, XA_WM_NAME, XA_STRING, 8, PropModeReplace, &byte, 1);
    XEvent event{};
    // Blocks until this window's PropertyNotify arrives; its time field is the server's own stamp
    // for the change, so no clock on the test's side is involved.
    XWindowEvent(display, probe, PropertyChangeMask, &event);
    XDestroyWindow(display, probe);
    XSync(display, False);
    return event.xproperty.time;
}

void XDesktopProbe::watch_startup_notification() {
    Display* display = impl_->display;
    impl_->begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    impl_->more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    // The messages go to the root window with this mask.
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    XSync(display, False);
}

std::vector<std::string> XDesktopProbe::startup_messages() {
    Display* display = impl_->display;
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event{};
        XNextEvent(display, &event);
        // Only 8-bit client messages carry startup text. A BEGIN chunk discards any unfinished
        // earlier message, and every other message type is skipped.
        if (event.type != ClientMessage || event.xclient.format != 8) continue;
        if (event.xclient.message_type == impl_->begin) {
            impl_->partial.clear();
        } else if (event.xclient.message_type != impl_->more) {
            continue;
        }
        // A NUL ends the message and the rest of that chunk is dropped. A chunk without a NUL
        // leaves the text pending for the next _NET_STARTUP_INFO chunk.
        for (int i = 0; i < 20; ++i) {
            const char byte = event.xclient.data.b[i];
            if (byte == '\0') {
                impl_->messages.push_back(impl_->partial);
                impl_->partial.clear();
                break;
            }
            impl_->partial += byte;
        }
    }
    return impl_->messages;
}

}  // namespace qel::e2e
