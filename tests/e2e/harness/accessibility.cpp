/*
 * Finds and drives a running program's GTK widgets over AT-SPI from the test process.
 * Accessibility::get connects once: it asks the session bus's launcher for the accessibility bus
 * address, exports that address and the session address into this process's environment, then
 * calls atspi_init. Each query starts with application_of, which rescans the desktop for the
 * application with a matching process id. walk then recurses through that application's showing
 * children, building an AccessibleWidget for each one. find_showing repeats this scan every 100 ms
 * until a match is acted on or the deadline passes, and wait_for and press supply the action.
 */
#include "e2e/harness/accessibility.hpp"

#include <atspi/atspi.h>
#include <gio/gio.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <thread>

namespace qel::e2e {

namespace {

using namespace std::chrono_literals;

// Deleter that lets unique_ptr drop one GObject reference; Owned<T> should wrap only pointers
// whose reference the caller owns, and the reference is released with g_object_unref when the
// holder leaves scope.
struct Unref {
    void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, Unref>;

// Reusable GError out-parameter: out() clears any earlier error before handing back the slot, so a
// chain of calls sharing one sink never passes an already-set GError, and the destructor frees
// whatever is left. Errors are thus dropped, and callers judge success by returned values.
struct ErrorSink {
    GError* error = nullptr;
    ~ErrorSink() { g_clear_error(&error); }
    GError** out() {
        g_clear_error(&error);
        return &error;
    }
};

// Copies a newly allocated GLib string and frees it; a null string becomes empty, so a widget
// without a role or name still gives a usable AccessibleWidget.
std::string take_text(gchar* text) {
    std::string out = text == nullptr ? "" : text;
    g_free(text);
    return out;
}

// The accessibility bus's address, asked of the session bus's launcher (org.a11y.Bus), which
// starts the bus on first demand.
std::optional<std::string> accessibility_bus_address(const std::string& session_bus,
                                                     std::string& why_not) {
    // The connection is made to `session_bus` directly rather than through this process's
    // environment; the flags authenticate as a client and register on the bus, which is needed
    // before calling a named service.
    GError* error = nullptr;
    Owned<GDBusConnection> connection(g_dbus_connection_new_for_address_sync(
        session_bus.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    if (!connection) {
        why_not = std::string("cannot reach the session bus: ") + error->message;
        g_error_free(error);
        return std::nullopt;
    }
    // GetAddress takes no arguments and must reply with one string; the 20000 ms timeout leaves
    // room for the launcher to start the bus on this request.
    GVariant* reply = g_dbus_connection_call_sync(
        connection.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 20000, nullptr, &error);
    if (reply == nullptr) {
        why_not = std::string("the accessibility bus does not start: ") + error->message;
        g_error_free(error);
        return std::nullopt;
    }
    const gchar* address = nullptr;
    // "&s" borrows the string from the reply, so it is copied into `out` before the reply is
    // unreffed.
    g_variant_get(reply, "(&s)", &address);
    std::string out = address;
    g_variant_unref(reply);
    return out;
}

// A null state set counts as not showing.
bool showing(AtspiAccessible* object) {
    Owned<AtspiStateSet> states(atspi_accessible_get_state_set(object));
    return states && atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING);
}

// The application root of `pid` on the desktop, or nullptr.
Owned<AtspiAccessible> application_of(pid_t pid) {
    Owned<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) return nullptr;
    // Clearing the cache makes the child list current, so an application that registered since the
    // previous poll is seen on find_showing's next retry.
    atspi_accessible_clear_cache(desktop.get());
    ErrorSink sink;
    // Errors are ignored; a count of zero or below simply skips the loop.
    const gint count = atspi_accessible_get_child_count(desktop.get(), sink.out());
    for (gint i = 0; i < count; ++i) {
        Owned<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), i, sink.out()));
        if (!app) continue;
        // The first application with a matching process id wins; its cache is cleared too, so walk
        // reads current children and states.
        if (static_cast<pid_t>(atspi_accessible_get_process_id(app.get(), sink.out())) == pid) {
            atspi_accessible_clear_cache(app.get());
            return app;
        }
    }
    return nullptr;
}

// Visits the showing widgets below `object` that belong to `app` (the web page's content lives in
// another process's tree and is not entered). `visit` returns true to stop.
bool walk(AtspiAccessible* object, AtspiAccessible* app, int depth,
          const std::function<bool(AtspiAccessible*, const AccessibleWidget&)>& visit) {
    // Depth guard: widgets more than 64 levels down are not visited, so a very deep or cyclic tree
    // cannot recurse without end.
    if (depth > 64) return false;
    ErrorSink sink;
    const gint count = atspi_accessible_get_child_count(object, sink.out());
    for (gint i = 0; i < count; ++i) {
        Owned<AtspiAccessible> child(atspi_accessible_get_child_at_index(object, i, sink.out()));
        if (!child) continue;
        // A child whose application object differs by pointer from `app` is skipped with its whole
        // subtree.
        Owned<AtspiAccessible> owner(atspi_accessible_get_application(child.get(), sink.out()));
        if (owner.get() != app) continue;
        // A hidden widget is skipped together with everything below it.
        if (!showing(child.get())) continue;
        const AccessibleWidget widget{
            .role = take_text(atspi_accessible_get_role_name(child.get(), sink.out())),
            .name = take_text(atspi_accessible_get_name(child.get(), sink.out()))};
        // Pre-order: the widget is offered to `visit` before its children, and a true result at
        // any depth unwinds the whole walk.
        if (visit(child.get(), widget)) return true;
        if (walk(child.get(), app, depth + 1, visit)) return true;
    }
    return false;
}

// Waits for a matching widget and hands it to `act` while it is still held.
template <class Act>
bool find_showing(pid_t pid, std::string_view role, std::string_view name_part,
                  std::chrono::milliseconds limit, Act&& act) {
    // The deadline is checked only after an attempt, so even a zero limit makes one full scan.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        if (auto app = application_of(pid)) {
            bool acted = false;
            walk(app.get(), app.get(), 0, [&](AtspiAccessible* object, const AccessibleWidget& widget) {
                // The role must match exactly but the name only needs to contain `name_part`; an
                // empty `name_part` matches any name.
                if (widget.role != role || widget.name.find(name_part) == std::string::npos) {
                    return false;
                }
                // If `act` refuses this widget, the walk goes on to later matches; only a true
                // result stops it and ends the wait.
                acted = act(object, widget);
                return acted;
            });
            if (acted) return true;
        }
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

}  // namespace

Accessibility* Accessibility::get(World& world, std::string& why_not) {
    // Function-local statics make the connection attempt run once per process and cache its
    // outcome, success or failure; a later call with another World reuses the first world's bus.
    static std::string failure;
    static Accessibility* made = [&world]() -> Accessibility* {
        // The reason is kept in the static `failure`, because `why_not` belongs to the first
        // caller only.
        const auto address = accessibility_bus_address(world.session_bus().address(), failure);
        if (!address) return nullptr;
        // libatspi reads the bus's address from its own variable before anything else.
        ::setenv("AT_SPI_BUS_ADDRESS", address->c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", world.session_bus().address().c_str(), 1);
        // Only a negative result is treated as failure.
        if (atspi_init() < 0) {
            failure = "atspi_init failed";
            return nullptr;
        }
        return new Accessibility();
    }();
    // Every failing call reports the same stored reason.
    if (made == nullptr) why_not = failure;
    return made;
}

// Collects every visited widget because the visitor never returns true; a pid with no registered
// application gives an empty list.
std::vector<AccessibleWidget> Accessibility::widgets(pid_t pid) {
    std::vector<AccessibleWidget> out;
    if (auto app = application_of(pid)) {
        walk(app.get(), app.get(), 0, [&out](AtspiAccessible*, const AccessibleWidget& widget) {
            out.push_back(widget);
            return false;
        });
    }
    return out;
}

std::optional<std::string> Accessibility::wait_for(pid_t pid, std::string_view role,
                                                   std::string_view name_part,
                                                   std::chrono::milliseconds limit) {
    std::optional<std::string> found;
    find_showing(pid, role, name_part, limit, [&found](AtspiAccessible*, const AccessibleWidget& widget) {
        found = widget.name;
        return true;
    });
    return found;
}

bool Accessibility::press(pid_t pid, std::string_view role, std::string_view name_part,
                          std::chrono::milliseconds limit, std::string& why) {
    std::string failure;
    const bool pressed = find_showing(
        pid, role, name_part, limit, [&failure](AtspiAccessible* object, const AccessibleWidget&) {
            // A match without an action interface, or whose action fails, is passed over and the
            // search continues; `failure` keeps the last reason seen.
            Owned<AtspiAction> action(atspi_accessible_get_action_iface(object));
            if (!action) {
                failure = "the widget has no action";
                return false;
            }
            ErrorSink sink;
            if (!atspi_action_do_action(action.get(), 0, sink.out())) {
                failure = std::string("its action failed: ") +
                          (sink.error != nullptr ? sink.error->message : "no reason");
                return false;
            }
            return true;
        });
    // The message lists the widgets showing at this moment, from a fresh scan.
    if (!pressed) {
        why = "no showing " + std::string(role) + " named like \"" + std::string(name_part) +
              "\" could be pressed" + (failure.empty() ? "" : " (" + failure + ")") +
              "; showing:\n" + describe(widgets(pid));
    }
    return pressed;
}

// One line per widget, e.g. role "push button" with name "OK" becomes push button 'OK'; an empty
// list gives an empty string.
std::string describe(const std::vector<AccessibleWidget>& widgets) {
    std::string out;
    for (const auto& widget : widgets) out += widget.role + " '" + widget.name + "'\n";
    return out;
}

}  // namespace qel::e2e
