/*
 * Supports the download tests. kAppPage asks /next-script?n=<index> every 100 ms and runs each
 * script body it is given, and PageScripts serves that route from a list the test adds to.
 * TestFileManager takes org.freedesktop.FileManager1 on the session bus from its own thread and
 * records the URIs that ShowItems asks for. DownloadingUser prepares a home whose download folder
 * and default opener the tests inspect afterwards. The file helpers read a file whole and poll
 * until a download is complete, which gives the tests their checks on the folder.
 */
#pragma once

// What the download end-to-end tests share: a page that runs the scripts the test hands it, a
// user with a download folder and default applications that record how they were started, a
// file manager of the test's own on the session bus, and reading the folder.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>

#include "e2e/window_e2e_support.hpp"

namespace qel::e2e::window {

namespace fs = std::filesystem;

// The page runs the scripts the test hands it, one after another: it asks the server for the
// next one until there is one.
inline constexpr const char* kAppPage = R"(<!doctype html><title>agenda</title><body><script>
let next = 0;
async function poll() {
  try {
    const answer = await fetch('/next-script?n=' + next);
    if (answer.status === 200) {
      const script = await answer.text();
      next++;
      (new Function(script))();
    }
  } catch (e) {}
  setTimeout(poll, 100);
}
addEventListener('load', () => {
  fetch('/report?name=ready', {method: 'POST', body: location.href});
  poll();
});
</script></body>)";

// Hands the page its scripts by index. For index n it returns script n with 200 once that script
// is queued, or 204 before then. The page moves to n+1 only after a 200, so each script runs once,
// in the order run() queued it.
class PageScripts {
public:
    // The route's lambda holds its own shared_ptr to State, so the list and the mutex stay alive
    // for as long as the server keeps the route, even after this PageScripts is gone.
    explicit PageScripts(WebServer& server) : state_(std::make_shared<State>()) {
        server.route("/next-script", [state = state_](const Request& request) {
            std::lock_guard lock(state->mutex);
            // The page sends the query as n=<index>, so substr(2) skips the "n=" and a request
            // with no query gets index 0. Example: ?n=3 with two scripts queued gives 204.
            const std::size_t n = request.query ? std::stoul(request.query->substr(2)) : 0;
            if (n >= state->scripts.size())
                return Response{
                    .status = 204, .content_type = "text/plain", .body = "", .headers = {}};
            return Response{.status = 200,
                            .content_type = "text/javascript",
                            .body = state->scripts[n],
                            .headers = {}};
        });
    }
    // May be called at any time from the test thread; the mutex orders it against the server's
    // handler reading the list.
    void run(std::string script) {
        std::lock_guard lock(state_->mutex);
        state_->scripts.push_back(std::move(script));
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<std::string> scripts;
    };
    std::shared_ptr<State> state_;
};

// A file manager of the test's own on the world's session bus, on its own thread: owns
// org.freedesktop.FileManager1 and records the items ShowItems is asked to show.
class TestFileManager {
public:
    // Starts serve on a new thread and blocks on the future until serve reports. An empty string
    // means the name is taken and the loop is about to run; anything else is passed out in why,
    // and nullptr is returned. bus_address and ready are captured by reference while this frame
    // waits.
    static std::unique_ptr<TestFileManager> start(const std::string& bus_address,
                                                  std::string& why) {
        std::unique_ptr<TestFileManager> made(new TestFileManager());
        std::promise<std::string> ready;
        auto started = ready.get_future();
        made->thread_ = std::thread(
            [self = made.get(), &bus_address, &ready] { self->serve(bus_address, ready); });
        why = started.get();
        if (!why.empty()) return nullptr;
        return made;
    }
    // Queues the quit on context_, so the loop stops on its own thread. The thread is then joined
    // before loop and context are released, because the thread uses them until it returns.
    ~TestFileManager() {
        g_main_context_invoke(
            context_,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    // Returns a copy taken under the lock, since on_call appends from the bus thread.
    std::vector<std::string> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    TestFileManager() = default;

    // Makes context_ this thread's default so that the connection and the exported object dispatch
    // here. It then connects, exports ShowItems and asks the bus for the name. The first step that
    // fails sets failure and skips the later ones. Cleanup afterwards undoes only the steps that
    // succeeded, either after the loop quits or at once on failure.
    void serve(const std::string& bus_address, std::promise<std::string>& ready) {
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            bus_address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
            "<arg type='as' direction='in'/><arg type='s' "
            "direction='in'/></method></interface></node>",
            nullptr);
        // Only method calls are dispatched, to on_call, with this passed back as user data.
        static const GDBusInterfaceVTable vtable{&TestFileManager::on_call, nullptr, nullptr, {}};
        guint object = 0;
        std::string failure;
        if (bus == nullptr) {
            failure = std::string("cannot reach the session bus: ") + error->message;
        } else if ((object = g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1",
                                                               node->interfaces[0], &vtable, this,
                                                               nullptr, &error)) == 0) {
            failure = std::string("cannot register the file manager: ") + error->message;
        } else if (GVariant* reply = g_dbus_connection_call_sync(
                       bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                       "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u),
                       G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error)) {
            // Only a reply of 1 counts as taking the name; any other value fails the start as the
            // name being owned already.
            guint32 answer = 0;
            g_variant_get(reply, "(u)", &answer);
            g_variant_unref(reply);
            if (answer != 1) failure = "org.freedesktop.FileManager1 is owned already";
        } else {
            failure = std::string("cannot own org.freedesktop.FileManager1: ") + error->message;
        }
        if (error != nullptr) g_error_free(error);
        // Reports before the loop runs. A call that arrives in the meantime waits in context_
        // until g_main_loop_run dispatches it.
        ready.set_value(failure);
        if (failure.empty()) g_main_loop_run(loop_);
        if (object != 0) g_dbus_connection_unregister_object(bus, object);
        if (bus != nullptr) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_dbus_node_info_unref(node);
        g_main_context_pop_thread_default(context_);
    }

    // Answers every call with an empty reply. For ShowItems it first appends each URI of the
    // string array to shown_, in order. The startup string is borrowed and not kept.
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* method, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer self) {
        auto* manager = static_cast<TestFileManager*>(self);
        if (g_strcmp0(method, "ShowItems") == 0) {
            gchar** uris = nullptr;
            const gchar* startup = nullptr;
            g_variant_get(parameters, "(^as&s)", &uris, &startup);
            std::lock_guard lock(manager->mutex_);
            for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri)
                manager->shown_.push_back(*uri);
            g_strfreev(uris);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    // Made per instance. serve makes context_ its thread default, and the destructor quits loop_
    // through it.
    GMainContext* context_ = g_main_context_new();
    GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> shown_;
};

// Builds a 200 response that asks for a download. filename goes between the quotes as given, with
// no escaping, so a test can send a name such as ../../escape.ics.
inline Response attachment(std::string content_type, std::string filename, std::string body) {
    return Response{
        .status = 200,
        .content_type = std::move(content_type),
        .body = std::move(body),
        .headers = {{"Content-Disposition", "attachment; filename=\"" + filename + "\""}}};
}

// An agenda big enough to arrive in many pieces.
inline std::string agenda_body() {
    // Makes 4000 events, each with its own UID and a non-ASCII summary, so a piece lost, doubled
    // or reordered anywhere changes the byte-for-byte comparison.
    std::string body = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (int i = 0; i < 4000; ++i) {
        body += "BEGIN:VEVENT\r\nUID:" + std::to_string(i) + "@norvela.com\r\nSUMMARY:Réunion " +
                std::to_string(i) + "\r\nEND:VEVENT\r\n";
    }
    return body + "END:VCALENDAR\r\n";
}

// Reads the file as bytes. A missing file gives an empty string rather than an error, which the
// polling loops rely on.
inline std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Waits until `file` holds `expected` (a download is whole once the engine moved it in place).
inline bool wait_for_contents(const fs::path& file, const std::string& expected) {
    // Tries 600 times, 100 ms apart, for about a minute in all. A partial file simply fails the
    // comparison until it is complete.
    for (int i = 0; i < 600; ++i) {
        if (fs::exists(file) && contents(file) == expected) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// A missing folder gives an empty list. Names are sorted bytewise, so "agenda (1).ics" comes
// before "agenda.ics" because a space sorts before a dot.
inline std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A user whose download folder is ~/Téléchargements (not made yet) and whose default
// application for text/calendar and for folders writes its arguments and XDG_CACHE_HOME to
// `recorded`.
struct DownloadingUser {
    TestUser user;
    // Named in user-dirs.dirs but never created here.
    fs::path downloads;
    // The opener appends to this file, so it collects every opening.
    fs::path recorded;
    Environment environment;

    static DownloadingUser make(World& world) {
        DownloadingUser made{
            .user = TestUser::make(world), .downloads = {}, .recorded = {}, .environment = {}};
        const fs::path& home = made.user.home;
        made.downloads = home / "Téléchargements";
        made.recorded = home / "opened.txt";
        // Tests that need another download folder overwrite this file before qel starts.
        std::ofstream(home / ".config" / "user-dirs.dirs")
            << "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n";
        const auto applications = made.user.data_home() / "applications";
        fs::create_directories(applications);
        const auto script = home / "test-opener.sh";
        // Each run appends one line per argument, then the XDG_CACHE_HOME line (or "unset"). The
        // tests wait for that last line to know a run has finished writing.
        std::ofstream(script)
            << "#!/bin/sh\n{ for a in \"$@\"; do printf 'argument %s\\n' \"$a\"; done\n"
               "printf 'XDG_CACHE_HOME %s\\n' \"${XDG_CACHE_HOME-unset}\"; } >> '"
            << made.recorded.string() << "'\n";
        // %f hands the opener one local path; the same entry serves both types.
        std::ofstream(applications / "qel-test-opener.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test calendar\nExec=/bin/sh "
            << script.string() << " %f\nMimeType=text/calendar;inode/directory;\nNoDisplay=true\n";
        std::ofstream(home / ".config" / "mimeapps.list")
            << "[Default Applications]\ntext/calendar=qel-test-opener.desktop\n"
               "inode/directory=qel-test-opener.desktop\n";
        // Taken last, once the configuration files are in place.
        made.environment = made.user.environment(world);
        return made;
    }
};

}  // namespace qel::e2e::window
