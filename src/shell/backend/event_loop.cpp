#include "shell/backend/event_loop.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "shell/runtime/callback_guard.hpp"
#include "shell/runtime/thread_names.hpp"
#include "shell/support/gobject_ptr.hpp"

namespace shell::backend {

std::string EventLoopError::debug_text() const {
    std::string escaped;
    for (const char c : detail) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    const char* kind_name = kind == Kind::NotOnMainThread ? "NotOnMainThread" : "NoDisplay";
    return std::string(kind_name) + "(\"" + escaped + "\")";
}

namespace {

// Every display setting GTK tried: a lone display by its value (`cannot open display: :5`),
// several, or any with GDK_BACKEND, by name and value in the order GTK tries them.
std::string no_display_detail() {
    const auto setting = [](const char* name) -> const char* {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0' ? value : nullptr;
    };
    const char* wayland = setting("WAYLAND_DISPLAY");
    const char* x11 = setting("DISPLAY");
    const char* backend = setting("GDK_BACKEND");
    std::string detail = "cannot open display: ";
    if (backend == nullptr && (wayland == nullptr) != (x11 == nullptr)) {
        return detail + (x11 != nullptr ? x11 : wayland);
    }
    std::string tried;
    const auto add = [&tried](const char* name, const char* value) {
        if (value == nullptr) return;
        tried += (tried.empty() ? "" : ", ") + std::string(name) + "=" + value;
    };
    add("WAYLAND_DISPLAY", wayland);
    add("DISPLAY", x11);
    if (wayland == nullptr && x11 == nullptr) tried = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    add("GDK_BACKEND", backend);
    return detail + tried;
}

}  // namespace

struct EventLoop::Impl {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    int exit_code = 0;
    std::function<void()> on_ready;
    // Absent when the identifier is not a valid application id.
    GObjectPtr<GtkApplication> application;
    bool registered = false;
    std::function<void()> on_activate;
    ~Impl() {
        if (application) g_signal_handlers_disconnect_by_data(application.get(), this);
        g_main_loop_unref(loop);
    }
};

EventLoop::EventLoop() : impl_(std::make_unique<Impl>()) {}
EventLoop::~EventLoop() = default;

Result<std::unique_ptr<EventLoop>, EventLoopError> EventLoop::create(std::string_view application_id) {
    if (!runtime::on_main_thread()) {
        return Failure{EventLoopError{
            .kind = EventLoopError::Kind::NotOnMainThread,
            .detail = "the event loop must be created on the process's main thread"}};
    }
    const std::string id(application_id);
    g_set_prgname(id.c_str());
    // The session bus connection is made on GDBus's own thread while GTK opens the display; the
    // registration afterwards takes it over. (A missing bus is the registration's to find.)
    g_bus_get(
        G_BUS_TYPE_SESSION, nullptr,
        +[](GObject*, GAsyncResult* result, gpointer) {
            GError* ignored = nullptr;
            GDBusConnection* bus = g_bus_get_finish(result, &ignored);
            if (bus != nullptr) g_object_unref(bus);
            if (ignored != nullptr) g_error_free(ignored);
        },
        nullptr);
    if (!gtk_init_check(nullptr, nullptr)) {
        return Failure{EventLoopError{.kind = EventLoopError::Kind::NoDisplay,
                                      .detail = no_display_detail()}};
    }
    // GTK's initialisation derives the class from the name ("Com.norvela.desktop"); the class is
    // the identifier itself.
    gdk_set_program_class(id.c_str());
    std::unique_ptr<EventLoop> made(new EventLoop());
    if (g_application_id_is_valid(id.c_str())) {
        // Created after the display is open; it becomes the process's default application.
        made->impl_->application =
            adopt(gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    }
    return made;
}

EventLoop::Registration EventLoop::register_application() {
    GApplication* application = G_APPLICATION(impl_->application.get());
    if (application == nullptr) return Registration::Primary;
    g_signal_connect(application, "activate", G_CALLBACK(+[](GApplication*, gpointer data) {
                         runtime::guard_callback([data] {
                             auto* impl = static_cast<Impl*>(data);
                             if (impl->on_activate) impl->on_activate();
                         });
                     }),
                     impl_.get());
    // Without a session bus this succeeds: the application is then simply not unique.
    GError* failure = nullptr;
    if (!g_application_register(application, nullptr, &failure)) {
        const GErrorPtr error(failure);
        std::fprintf(stderr,
                     "the application %s cannot register on the session bus (%s); going on "
                     "without it\n",
                     g_application_get_application_id(application), error->message);
        return Registration::Primary;
    }
    impl_->registered = true;
    if (!g_application_get_is_remote(application)) return Registration::Primary;
    g_application_activate(application);
    // The activation is only queued on the connection: it must be written before the process ends.
    GDBusConnection* bus = g_application_get_dbus_connection(application);
    if (bus != nullptr && !g_dbus_connection_flush_sync(bus, nullptr, &failure)) {
        const GErrorPtr error(failure);
        std::fprintf(stderr, "the running %s cannot be activated over the session bus (%s)\n",
                     g_application_get_application_id(application), error->message);
    }
    return Registration::OtherInstance;
}

void EventLoop::on_activate(std::function<void()> handler) { impl_->on_activate = std::move(handler); }

GDBusConnection* EventLoop::session_bus() const {
    if (!impl_->registered) return nullptr;
    return g_application_get_dbus_connection(G_APPLICATION(impl_->application.get()));
}

int EventLoop::run(std::function<void()> on_ready) {
    impl_->on_ready = std::move(on_ready);
    // The highest priority: the ready signal comes before any other event of the loop.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
            runtime::guard_callback([data] {
                auto* impl = static_cast<Impl*>(data);
                auto ready = std::move(impl->on_ready);
                if (ready) ready();
            });
            return G_SOURCE_REMOVE;
        },
        impl_.get(), nullptr);
    g_main_loop_run(impl_->loop);
    return impl_->exit_code;
}

void EventLoop::quit(int exit_code) {
    impl_->exit_code = exit_code;
    g_main_loop_quit(impl_->loop);
}

}  // namespace shell::backend
