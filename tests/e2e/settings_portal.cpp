/*
 * Plays the desktop portal's Settings interface on a thread of its own. start fills an Impl and
 * spawns a thread that makes the Impl's private main context its default, connects to the bus,
 * exports the object and requests the portal's name, then passes the outcome back through a
 * promise before running the loop. Incoming calls reach method_call on that thread, which records
 * each caller and answers from color_scheme, while the test's thread changes the scheme and reads
 * the calls; both sides take the mutex. Destroying the Impl quits the loop, joins the thread and
 * closes the connection.
 */
#include "e2e/settings_portal.hpp"

#include <gio/gio.h>

#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace qel::e2e {

namespace {

constexpr const char* kName = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";

// ReadOne is declared only from version 2 on, so with version 1 the exported interface has Read
// and ReadAll alone, and GDBus answers a ReadOne call with an error before method_call sees it.
std::string introspection(std::uint32_t version) {
    std::string xml = R"(<node><interface name="org.freedesktop.portal.Settings">
  <method name="ReadAll"><arg type="as" name="namespaces" direction="in"/>
    <arg type="a{sa{sv}}" name="value" direction="out"/></method>
  <method name="Read"><arg type="s" name="namespace" direction="in"/>
    <arg type="s" name="key" direction="in"/><arg type="v" name="value" direction="out"/></method>)";
    if (version >= 2) {
        xml += R"(
  <method name="ReadOne"><arg type="s" name="namespace" direction="in"/>
    <arg type="s" name="key" direction="in"/><arg type="v" name="value" direction="out"/></method>)";
    }
    xml += R"(
  <signal name="SettingChanged"><arg type="s" name="namespace"/><arg type="s" name="key"/>
    <arg type="v" name="value"/></signal>
  <property name="version" type="u" access="read"/>
</interface></node>)";
    return xml;
}

}  // namespace

struct SettingsPortal::Impl {
    std::string address;
    std::uint32_t version = 1;
    // A context of its own, pushed as thread default on the portal's thread, so the loop
    // dispatches only this object's calls.
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    GDBusConnection* connection = nullptr;
    std::thread thread;
    std::mutex lock;
    // color_scheme and calls are written and read on both threads; every access goes through lock.
    std::uint32_t color_scheme = 0;
    std::vector<Call> calls;

    ~Impl() {
        // Dispatched by the loop once it runs, so that a quit cannot come before the loop starts.
        g_main_context_invoke(
            context, +[](gpointer data) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(data));
                return G_SOURCE_REMOVE;
            },
            loop);
        // Joined before the connection is closed and the loop is freed, so no handler can still be
        // running on them.
        if (thread.joinable()) thread.join();
        if (connection != nullptr) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    // Asks the bus daemon for the sender's process id, waiting at most 5 seconds; on any failure
    // the recorded pid is 0.
    pid_t pid_of(const gchar* sender) {
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetConnectionUnixProcessID", g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply == nullptr) return 0;
        guint32 pid = 0;
        g_variant_get(reply, "(u)", &pid);
        g_variant_unref(reply);
        return static_cast<pid_t>(pid);
    }

    static void method_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                            const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                            gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        const pid_t caller = impl->pid_of(sender);
        std::uint32_t scheme = 0;
        {
            // The lock covers only recording the call and copying the scheme; the reply is built
            // outside it.
            const std::lock_guard held(impl->lock);
            impl->calls.push_back(Call{.method = method, .pid = caller});
            scheme = impl->color_scheme;
        }
        const std::string name(method);
        if (name == "ReadAll") {
            // The appearance namespace for every request (the callers' patterns are not matched).
            GVariantBuilder all;
            g_variant_builder_init(&all, G_VARIANT_TYPE("a{sa{sv}}"));
            g_variant_builder_open(&all, G_VARIANT_TYPE("{sa{sv}}"));
            g_variant_builder_add(&all, "s", kAppearance);
            g_variant_builder_open(&all, G_VARIANT_TYPE("a{sv}"));
            g_variant_builder_add(&all, "{sv}", kColorScheme, g_variant_new_uint32(scheme));
            g_variant_builder_close(&all);
            g_variant_builder_close(&all);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sa{sv}})", &all));
            return;
        }
        // Read and ReadOne both take (ss); the &s strings are borrowed from parameters and live as
        // long as it does.
        const gchar* name_space = nullptr;
        const gchar* key = nullptr;
        g_variant_get(parameters, "(&s&s)", &name_space, &key);
        // Any pair other than the appearance namespace's color-scheme key gets NotFound.
        if (std::string(name_space) != kAppearance || std::string(key) != kColorScheme) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                       "Requested setting not found");
            return;
        }
        // With scheme 1, ReadOne replies (v) holding u 1, and Read replies (v) holding v holding u
        // 1.
        GVariant* value = g_variant_new_uint32(scheme);
        // Read answers a variant holding the variant, as the portal has always done; ReadOne the
        // value itself.
        if (name == "Read") value = g_variant_new_variant(value);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    }

    static GVariant* get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                  const gchar*, GError**, gpointer data) {
        // version is the interface's only property, so the property name is not checked.
        return g_variant_new_uint32(static_cast<Impl*>(data)->version);
    }

    // On the portal's thread: connect, export, take the name. Gives the reason it failed.
    std::optional<std::string> set_up() {
        GError* error = nullptr;
        connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        // On failure GDBus has set error, so its message can be read here; the same holds for the
        // returns below.
        if (connection == nullptr) return std::string("cannot connect: ") + error->message;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection(version).c_str(), &error);
        if (node == nullptr) return std::string("bad introspection: ") + error->message;
        // Static so the table outlives the registration; this is passed as the user data of both
        // handlers.
        static const GDBusInterfaceVTable vtable{&Impl::method_call, &Impl::get_property, nullptr, {}};
        const guint id = g_dbus_connection_register_object(connection, kPath, node->interfaces[0],
                                                           &vtable, this, nullptr, &error);
        g_dbus_node_info_unref(node);
        if (id == 0) return std::string("cannot export: ") + error->message;
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", kName, 4u /* DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
        if (reply == nullptr) return std::string("RequestName failed: ") + error->message;
        guint32 outcome = 0;
        g_variant_get(reply, "(u)", &outcome);
        g_variant_unref(reply);
        // Only reply 1, primary owner, counts as owning the name; an existing owner yields 3.
        if (outcome != 1) return "the name is owned already (the real portal was started first?)";
        return std::nullopt;
    }
};

SettingsPortal::SettingsPortal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SettingsPortal::~SettingsPortal() = default;

std::unique_ptr<SettingsPortal> SettingsPortal::start(const std::string& bus_address,
                                                      std::uint32_t version,
                                                      std::uint32_t color_scheme, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->address = bus_address;
    impl->version = version;
    impl->color_scheme = color_scheme;
    // start blocks on this future until set_up has run, so ready, captured by reference, outlives
    // its single use on the thread.
    std::promise<std::optional<std::string>> ready;
    auto outcome = ready.get_future();
    Impl* state = impl.get();
    impl->thread = std::thread([state, &ready] {
        g_main_context_push_thread_default(state->context);
        auto failed = state->set_up();
        const bool serving = !failed;
        ready.set_value(std::move(failed));
        // The loop runs only after a successful set-up; on failure the thread ends and the Impl's
        // destructor joins it.
        if (serving) g_main_loop_run(state->loop);
        g_main_context_pop_thread_default(state->context);
    });
    if (auto failed = outcome.get()) {
        error = *failed;
        return nullptr;
    }
    // The constructor is private, so a SettingsPortal exists only once its name is owned and its
    // loop runs.
    return std::unique_ptr<SettingsPortal>(new SettingsPortal(std::move(impl)));
}

void SettingsPortal::set_color_scheme(std::uint32_t value) {
    {
        const std::lock_guard held(impl_->lock);
        // Stored before the signal goes out, so a Read made in answer to SettingChanged already
        // gets the new value.
        impl_->color_scheme = value;
    }
    // A null destination broadcasts the signal to every listener on the bus.
    g_dbus_connection_emit_signal(impl_->connection, nullptr, kPath, kInterface, "SettingChanged",
                                  g_variant_new("(ssv)", kAppearance, kColorScheme,
                                                g_variant_new_uint32(value)),
                                  nullptr);
    // Flushed so the signal has left the connection before the test's next step.
    g_dbus_connection_flush_sync(impl_->connection, nullptr, nullptr);
}

std::vector<SettingsPortal::Call> SettingsPortal::calls() {
    // Returns a copy taken under the lock, so the caller can keep it while new calls are recorded.
    const std::lock_guard held(impl_->lock);
    return impl_->calls;
}

}  // namespace qel::e2e
