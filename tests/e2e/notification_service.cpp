/*
 * Plays the desktop's notification service on a D-Bus bus from a thread of its own. start gives
 * the service a private GLib main context and loop, launches run on that thread, and blocks on a
 * promise until run has connected, registered the object and owned the name, or has failed.
 * on_call then answers each method call on that thread, recording each Notify into shown under
 * lock and waking waiters. wait_for_notification and capability_requests read that state from the
 * test's thread. The destructor quits the loop through its context, joins the thread, and only
 * then frees the connection, loop and context.
 */
#include "e2e/notification_service.hpp"

#include <gio/gio.h>

#include <future>

namespace qel::e2e {

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

// Notify takes eight arguments in this order: app name, id to replace, icon, summary, body,
// actions, hints and timeout, and returns the id; on_call's g_variant_get format must keep the
// same order.
constexpr const char* kInterface = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

}  // namespace

// The GLib objects are created by start and run and released by the destructor after the join;
// lock guards shown, capability_requests and next_id, which both the service thread and the test's
// thread touch.
struct NotificationService::Impl {
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* connection = nullptr;
    std::thread thread;

    std::mutex lock;
    std::condition_variable changed;
    std::vector<ShownNotification> shown;
    int capability_requests = 0;
    // Starts at 1 because a replaces of 0 asks for a new id, so every id handed out is at least 1.
    std::uint32_t next_id = 1;

    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
    void run(const std::string& address, std::promise<std::string>& started);
};

// Runs on the service thread, since the object was registered while run had the service's context
// pushed as thread-default.
void NotificationService::Impl::on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                        const gchar* method, GVariant* parameters,
                                        GDBusMethodInvocation* invocation, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    const std::string name = method;
    if (name == "GetCapabilities") {
        {
            std::lock_guard guard(impl->lock);
            ++impl->capability_requests;
        }
        // The ^as format needs a nullptr-terminated array.
        const gchar* capabilities[] = {"body", "actions", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else if (name == "Notify") {
        ShownNotification notification;
        const gchar* app_name = nullptr;
        const gchar* summary = nullptr;
        const gchar* body = nullptr;
        const gchar* icon = nullptr;
        guint32 replaces = 0;
        GVariantIter* actions = nullptr;
        GVariantIter* hints = nullptr;
        gint32 timeout = 0;
        // The & formats borrow strings from parameters, valid only during this call, so they are
        // copied into std::string below; as and a{sv} yield new iterators, freed after the loops.
        g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app_name, &replaces, &icon, &summary, &body,
                      &actions, &hints, &timeout);
        notification.app_name = app_name;
        notification.summary = summary;
        notification.body = body;
        const gchar* action = nullptr;
        while (g_variant_iter_loop(actions, "&s", &action)) notification.actions.emplace_back(action);
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        while (g_variant_iter_loop(hints, "{&sv}", &key, &value)) {
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
                notification.hints[key] = g_variant_get_string(value, nullptr);
            } else {
                // With type annotation, an int32 hint of 5 is recorded as "5".
                gchar* printed = g_variant_print(value, TRUE);
                notification.hints[key] = printed;
                g_free(printed);
            }
        }
        g_variant_iter_free(actions);
        g_variant_iter_free(hints);
        {
            std::lock_guard guard(impl->lock);
            // A nonzero replaces reuses the caller's id without advancing next_id: two new Notify
            // calls get 1 and 2, and a third replacing 1 records a third entry in shown with id 1.
            notification.id = replaces != 0 ? replaces : impl->next_id++;
            impl->shown.push_back(notification);
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", notification.id));
        // Waiters recheck their predicate under the lock, so notifying after the guard is released
        // loses nothing.
        impl->changed.notify_all();
    } else if (name == "CloseNotification") {
        // Acknowledged only: shown is left as it is and no NotificationClosed is sent.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (name == "GetServerInformation") {
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(ssss)", "qel-tests", "qel", "1", "1.2"));
    } else {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "no method %s", method);
    }
}

// Each path sets started exactly once, either through fail or with the empty string, and start
// blocks until it does.
void NotificationService::Impl::run(const std::string& address, std::promise<std::string>& started) {
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    const auto fail = [&](const std::string& what) {
        // error is null when the failure did not come from a GError, as when another client owns
        // the name.
        started.set_value(what + (error != nullptr ? std::string(": ") + error->message : ""));
        g_clear_error(&error);
        g_main_context_pop_thread_default(context);
    };
    // MESSAGE_BUS_CONNECTION makes GIO register with the bus, which the RequestName below needs.
    connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (connection == nullptr) return fail("cannot reach the session bus");
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, &error);
    if (node == nullptr) return fail("bad interface");
    // Static, so the table outlives this call; this is the user data that on_call casts back to
    // Impl.
    static const GDBusInterfaceVTable vtable{&Impl::on_call, nullptr, nullptr, {}};
    const guint registered = g_dbus_connection_register_object(connection, kPath, node->interfaces[0],
                                                               &vtable, this, nullptr, &error);
    g_dbus_node_info_unref(node);
    if (registered == 0) return fail("cannot register the object");
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", kName, 4u /* DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    if (reply == nullptr) return fail("RequestName failed");
    guint32 outcome = 0;
    g_variant_get(reply, "(u)", &outcome);
    g_variant_unref(reply);
    if (outcome != 1 /* PRIMARY_OWNER */) return fail("the name is owned by someone else");
    // An empty string means success; start returns only now.
    started.set_value("");
    // Blocks until the destructor's quit reaches this context.
    g_main_loop_run(loop);
    g_dbus_connection_unregister_object(connection, registered);
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_main_context_pop_thread_default(context);
}

std::unique_ptr<NotificationService> NotificationService::start(const std::string& bus_address,
                                                                std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->context = g_main_context_new();
    impl->loop = g_main_loop_new(impl->context, FALSE);
    std::promise<std::string> started;
    auto outcome = started.get_future();
    Impl* raw = impl.get();
    // Capturing started by reference holds because start waits on the future before returning, and
    // run touches started no more after setting it.
    impl->thread = std::thread([raw, bus_address, &started] { raw->run(bus_address, started); });
    error = outcome.get();
    // Wrapped even on failure, so the destructor still joins the thread and frees the context,
    // loop and any connection.
    std::unique_ptr<NotificationService> service(new NotificationService(std::move(impl)));
    if (!error.empty()) return nullptr;
    return service;
}

NotificationService::NotificationService(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

NotificationService::~NotificationService() {
    // Through the service's own context, so that a quit cannot come before its loop runs.
    g_main_context_invoke(
        impl_->context,
        [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        impl_->loop);
    // Joined before the unrefs, since run uses the connection and loop until g_main_loop_run
    // returns.
    if (impl_->thread.joinable()) impl_->thread.join();
    if (impl_->connection != nullptr) g_object_unref(impl_->connection);
    g_main_loop_unref(impl_->loop);
    g_main_context_unref(impl_->context);
}

// count is 1-based and entries are never removed: after two Notify calls, count 2 returns a copy
// of the second, and a limit of 0ms checks once without waiting.
std::optional<ShownNotification> NotificationService::wait_for_notification(std::size_t count,
                                                                            std::chrono::milliseconds limit) {
    std::unique_lock guard(impl_->lock);
    if (!impl_->changed.wait_for(guard, limit, [&] { return impl_->shown.size() >= count; })) {
        return std::nullopt;
    }
    return impl_->shown[count - 1];
}

int NotificationService::capability_requests() {
    std::lock_guard guard(impl_->lock);
    return impl_->capability_requests;
}

// Emitted from the test's thread with no destination, so the signal is broadcast; the interface
// name is the bus name, and a failure's message goes into error.
bool NotificationService::invoke_default_action(std::uint32_t id, std::string& error) {
    GError* failure = nullptr;
    const bool sent = g_dbus_connection_emit_signal(impl_->connection, nullptr, kPath, kName,
                                                    "ActionInvoked", g_variant_new("(us)", id, "default"),
                                                    &failure) != FALSE;
    if (!sent) {
        error = failure->message;
        g_error_free(failure);
    }
    return sent;
}

}  // namespace qel::e2e
