// The real qel when its page downloads: attachments, a type the view cannot show, `<a download>`
// with blob: and data: addresses land whole in the user's download folder (named in the user's
// ~/.config/user-dirs.dirs, and missing until qel creates it), never over a file already there,
// never outside the folder; a download the server cuts off leaves nothing under its name; the
// window's bar names the file, and its "Ouvrir" starts the file's default application (a test
// handler for text/calendar that records its arguments and environment).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>

#include "e2e/harness/accessibility.hpp"
#include "e2e/window_e2e_support.hpp"

namespace qel::e2e::window {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The page runs the scripts the test hands it, one after another: it asks the server for the
// next one until there is one.
constexpr const char* kAppPage = R"(<!doctype html><title>agenda</title><body><script>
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

class PageScripts {
public:
    explicit PageScripts(WebServer& server) : state_(std::make_shared<State>()) {
        server.route("/next-script", [state = state_](const Request& request) {
            std::lock_guard lock(state->mutex);
            const std::size_t n = request.query ? std::stoul(request.query->substr(2)) : 0;
            if (n >= state->scripts.size()) return Response{.status = 204, .content_type = "text/plain", .body = "", .headers = {}};
            return Response{.status = 200, .content_type = "text/javascript", .body = state->scripts[n], .headers = {}};
        });
    }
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
    static std::unique_ptr<TestFileManager> start(const std::string& bus_address, std::string& why) {
        std::unique_ptr<TestFileManager> made(new TestFileManager());
        std::promise<std::string> ready;
        auto started = ready.get_future();
        made->thread_ = std::thread([self = made.get(), &bus_address, &ready] { self->serve(bus_address, ready); });
        why = started.get();
        if (!why.empty()) return nullptr;
        return made;
    }
    ~TestFileManager() {
        g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        }, loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    std::vector<std::string> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    TestFileManager() = default;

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
            "<arg type='as' direction='in'/><arg type='s' direction='in'/></method></interface></node>",
            nullptr);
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
            guint32 answer = 0;
            g_variant_get(reply, "(u)", &answer);
            g_variant_unref(reply);
            if (answer != 1) failure = "org.freedesktop.FileManager1 is owned already";
        } else {
            failure = std::string("cannot own org.freedesktop.FileManager1: ") + error->message;
        }
        if (error != nullptr) g_error_free(error);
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

    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
        auto* manager = static_cast<TestFileManager*>(self);
        if (g_strcmp0(method, "ShowItems") == 0) {
            gchar** uris = nullptr;
            const gchar* startup = nullptr;
            g_variant_get(parameters, "(^as&s)", &uris, &startup);
            std::lock_guard lock(manager->mutex_);
            for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) manager->shown_.push_back(*uri);
            g_strfreev(uris);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    GMainContext* context_ = g_main_context_new();
    GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> shown_;
};

Response attachment(std::string content_type, std::string filename, std::string body) {
    return Response{.status = 200, .content_type = std::move(content_type), .body = std::move(body),
                    .headers = {{"Content-Disposition", "attachment; filename=\"" + filename + "\""}}};
}

// An agenda big enough to arrive in many pieces.
std::string agenda_body() {
    std::string body = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (int i = 0; i < 4000; ++i) {
        body += "BEGIN:VEVENT\r\nUID:" + std::to_string(i) + "@norvela.com\r\nSUMMARY:Réunion " +
                std::to_string(i) + "\r\nEND:VEVENT\r\n";
    }
    return body + "END:VCALENDAR\r\n";
}

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Waits until `file` holds `expected` (a download is whole once the engine moved it in place).
bool wait_for_contents(const fs::path& file, const std::string& expected) {
    for (int i = 0; i < 600; ++i) {
        if (fs::exists(file) && contents(file) == expected) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A user whose download folder is ~/Téléchargements (not made yet) and whose default
// application for text/calendar and for folders writes its arguments and XDG_CACHE_HOME to
// `recorded`.
struct DownloadingUser {
    TestUser user;
    fs::path downloads;
    fs::path recorded;
    Environment environment;

    static DownloadingUser make(World& world) {
        DownloadingUser made{.user = TestUser::make(world), .downloads = {}, .recorded = {}, .environment = {}};
        const fs::path& home = made.user.home;
        made.downloads = home / "Téléchargements";
        made.recorded = home / "opened.txt";
        std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n";
        const auto applications = made.user.data_home() / "applications";
        fs::create_directories(applications);
        const auto script = home / "test-opener.sh";
        std::ofstream(script) << "#!/bin/sh\n{ for a in \"$@\"; do printf 'argument %s\\n' \"$a\"; done\n"
                                 "printf 'XDG_CACHE_HOME %s\\n' \"${XDG_CACHE_HOME-unset}\"; } >> '"
                              << made.recorded.string() << "'\n";
        std::ofstream(applications / "qel-test-opener.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test calendar\nExec=/bin/sh " << script.string()
            << " %f\nMimeType=text/calendar;inode/directory;\nNoDisplay=true\n";
        std::ofstream(home / ".config" / "mimeapps.list")
            << "[Default Applications]\ntext/calendar=qel-test-opener.desktop\n"
               "inode/directory=qel-test-opener.desktop\n";
        made.environment = made.user.environment(world);
        return made;
    }
};

TEST(Downloads, AnAttachmentTwiceMakesTwoWholeFilesAndTheBarOpensOne) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kAppPage));
    const std::string agenda = agenda_body();
    world->server().route("/agenda.ics", [&agenda](const Request&) {
        return attachment("text/calendar", "agenda.ics", agenda);
    });
    PageScripts page(world->server());
    const auto user = DownloadingUser::make(*world);
    ASSERT_FALSE(fs::exists(user.downloads));
    RunningQel qel(user.user, user.environment);
    ASSERT_TRUE(world->server().wait_for_report("ready", 60s)) << qel.stderr_text();

    page.run("location.href = '/agenda.ics';");
    ASSERT_TRUE(wait_for_contents(user.downloads / "agenda.ics", agenda)) << qel.stderr_text();
    page.run("location.href = '/agenda.ics';");
    ASSERT_TRUE(wait_for_contents(user.downloads / "agenda (1).ics", agenda)) << qel.stderr_text();
    EXPECT_THAT(names_in(user.downloads), ::testing::ElementsAre("agenda (1).ics", "agenda.ics"));
    EXPECT_EQ(qel.stderr_text(), "");

    std::string why;
    Accessibility* a11y = Accessibility::get(*world, why);
    ASSERT_NE(a11y, nullptr) << why;
    const pid_t pid = qel.process().pid();
    const auto done = a11y->wait_for(pid, "label", "agenda (1).ics", 30s);
    ASSERT_TRUE(done) << describe(a11y->widgets(pid));
    EXPECT_THAT(*done, HasSubstr("Téléchargement terminé"));

    ASSERT_TRUE(a11y->press(pid, "push button", "Ouvrir", 20s, why)) << why;
    for (int i = 0; i < 200 && contents(user.recorded).find("XDG_CACHE_HOME") == std::string::npos; ++i) {
        std::this_thread::sleep_for(100ms);
    }
    const std::string opened = contents(user.recorded);
    EXPECT_THAT(opened, ::testing::AnyOf(
                            HasSubstr("argument " + (user.downloads / "agenda.ics").string() + "\n"),
                            HasSubstr("argument " + (user.downloads / "agenda (1).ics").string() + "\n")));
    // The user's own cache folder, not the one qel keeps its web processes to.
    EXPECT_THAT(opened, HasSubstr("XDG_CACHE_HOME " + user.user.cache_home().string() + "\n"));
    // The page stayed where it was.
    EXPECT_EQ(world->server().reports("ready").size(), 1u);
}

TEST(Downloads, NothingOfTheUsersIsWrittenOverAndEveryKindLandsInTheFolder) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kAppPage));
    const std::string agenda = agenda_body();
    const std::string zip = std::string("PK\x03\x04", 4) + std::string(50000, 'z');
    world->server().route("/agenda.ics", [&agenda](const Request&) {
        return attachment("text/calendar", "agenda.ics", agenda);
    });
    world->server().route("/archive.zip", [&zip](const Request&) {
        return Response{.status = 200, .content_type = "application/zip", .body = zip, .headers = {}};
    });
    world->server().route("/escape", [](const Request&) {
        return attachment("text/calendar", "../../escape.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    });
    // A name longer than a file system takes.
    world->server().route("/long", [](const Request&) {
        return attachment("text/calendar", std::string(300, 'l') + ".ics", "long");
    });
    PageScripts page(world->server());
    const auto user = DownloadingUser::make(*world);
    fs::create_directories(user.downloads);
    std::ofstream(user.downloads / "agenda.ics") << "the user's own agenda";
    RunningQel qel(user.user, user.environment);
    ASSERT_TRUE(world->server().wait_for_report("ready", 60s)) << qel.stderr_text();

    page.run("location.href = '/agenda.ics';");
    ASSERT_TRUE(wait_for_contents(user.downloads / "agenda (1).ics", agenda)) << qel.stderr_text();
    EXPECT_EQ(contents(user.downloads / "agenda.ics"), "the user's own agenda");

    // A type the view cannot show, without an attachment header.
    page.run("location.href = '/archive.zip';");
    ASSERT_TRUE(wait_for_contents(user.downloads / "archive.zip", zip)) << qel.stderr_text();

    // The same in a frame of the page.
    world->server().route("/framed.zip", [&zip](const Request&) {
        return Response{.status = 200, .content_type = "application/zip", .body = zip, .headers = {}};
    });
    page.run("const frame = document.createElement('iframe'); frame.src = '/framed.zip'; document.body.append(frame);");
    ASSERT_TRUE(wait_for_contents(user.downloads / "framed.zip", zip)) << qel.stderr_text();

    // Names that reach out of the folder stay in it.
    page.run("location.href = '/escape';");
    ASSERT_TRUE(wait_for_contents(user.downloads / "escape.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"))
        << qel.stderr_text() << ::testing::PrintToString(names_in(user.downloads));
    page.run("location.href = '/long';");
    const std::string cut_name = std::string(240, 'l') + ".ics";
    ASSERT_TRUE(wait_for_contents(user.downloads / cut_name, "long"))
        << qel.stderr_text() << ::testing::PrintToString(names_in(user.downloads));
    page.run(R"(const a = document.createElement('a');
a.href = URL.createObjectURL(new Blob(['made in the page'], {type: 'text/plain'}));
a.download = '../../../.notes.txt';
document.body.append(a);
a.click();)");
    ASSERT_TRUE(wait_for_contents(user.downloads / "notes.txt", "made in the page")) << qel.stderr_text();
    page.run(R"(const a = document.createElement('a');
a.href = 'data:text/plain;charset=utf-8,written%20as%20data';
a.download = 'data.txt';
document.body.append(a);
a.click();)");
    ASSERT_TRUE(wait_for_contents(user.downloads / "data.txt", "written as data")) << qel.stderr_text();

    EXPECT_THAT(names_in(user.downloads),
                ::testing::ElementsAre("agenda (1).ics", "agenda.ics", "archive.zip", "data.txt",
                                       "escape.ics", "framed.zip", cut_name, "notes.txt"));
    EXPECT_FALSE(fs::exists(user.user.home / "escape.ics"));
    EXPECT_FALSE(fs::exists(user.user.home.parent_path() / "escape.ics"));
    EXPECT_EQ(qel.stderr_text(), "");
    EXPECT_EQ(world->server().reports("ready").size(), 1u);
}

TEST(Downloads, ADownloadCutOffByTheServerOrRefusedLeavesNothingUnderItsName) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kAppPage));
    // The connection closes a eighth of the way through.
    world->server().route("/cut.bin", [](const Request&) {
        Response response = attachment("application/octet-stream", "cut.bin", std::string(512 * 1024, 'c'));
        response.cut_after = 64 * 1024;
        return response;
    });
    // An attachment that is an HTTP error: the engine fails it before it writes anything.
    world->server().route("/gone.ics", [](const Request&) {
        Response response = attachment("text/calendar", "gone.ics", "no such agenda");
        response.status = 404;
        return response;
    });
    PageScripts page(world->server());
    const auto user = DownloadingUser::make(*world);
    RunningQel qel(user.user, user.environment);
    ASSERT_TRUE(world->server().wait_for_report("ready", 60s)) << qel.stderr_text();
    std::string why;
    Accessibility* a11y = Accessibility::get(*world, why);
    ASSERT_NE(a11y, nullptr) << why;
    const pid_t pid = qel.process().pid();

    for (const std::string name : {"cut.bin", "gone.ics"}) {
        page.run("location.href = '/" + name + "';");
        const std::string line = "download of \"" + (user.downloads / name).string() + "\" failed";
        std::string log;
        for (int i = 0; i < 600 && log.find(line) == std::string::npos; ++i) {
            std::this_thread::sleep_for(100ms);
            log = qel.stderr_text();
        }
        EXPECT_EQ(count_lines_with(log, line), 1u) << log;
        EXPECT_THAT(names_in(user.downloads), ::testing::IsEmpty()) << name;
        const auto failed = a11y->wait_for(pid, "label", name, 30s);
        ASSERT_TRUE(failed) << describe(a11y->widgets(pid));
        EXPECT_THAT(*failed, HasSubstr("Échec du téléchargement")) << name;
    }
    // One line for each, and nothing else.
    const std::string log = qel.stderr_text();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_EQ(count_lines_with(log, "nothing is kept under its name"), 2u) << log;
}

TEST(Downloads, TheBarShowsTheFileInTheFileManagerOrElseOpensItsFolder) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kAppPage));
    world->server().route("/agenda.ics", [](const Request&) {
        return attachment("text/calendar", "agenda.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    });
    PageScripts page(world->server());
    const auto user = DownloadingUser::make(*world);
    RunningQel qel(user.user, user.environment);
    ASSERT_TRUE(world->server().wait_for_report("ready", 60s)) << qel.stderr_text();
    page.run("location.href = '/agenda.ics';");
    ASSERT_TRUE(wait_for_contents(user.downloads / "agenda.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
    std::string why;
    Accessibility* a11y = Accessibility::get(*world, why);
    ASSERT_NE(a11y, nullptr) << why;
    const pid_t pid = qel.process().pid();

    // No file manager on the bus: the folder goes to its default application.
    ASSERT_TRUE(a11y->press(pid, "push button", "Afficher dans le dossier", 30s, why)) << why;
    for (int i = 0; i < 200 && contents(user.recorded).find("XDG_CACHE_HOME") == std::string::npos; ++i) {
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(contents(user.recorded), "argument " + user.downloads.string() + "\nXDG_CACHE_HOME " +
                                           user.user.cache_home().string() + "\n");

    // With one, the file manager is asked to show the file itself.
    auto manager = TestFileManager::start(world->session_bus().address(), why);
    ASSERT_TRUE(manager) << why;
    ASSERT_TRUE(a11y->press(pid, "push button", "Afficher dans le dossier", 30s, why)) << why;
    for (int i = 0; i < 200 && manager->shown().empty(); ++i) std::this_thread::sleep_for(100ms);
    gchar* uri = g_filename_to_uri((user.downloads / "agenda.ics").c_str(), nullptr, nullptr);
    EXPECT_THAT(manager->shown(), ::testing::ElementsAre(std::string(uri)));
    g_free(uri);
    EXPECT_EQ(qel.stderr_text(), "");
}

TEST(Downloads, ADownloadFolderThatCannotBeMadeFailsTheDownloadSayingSo) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kAppPage));
    world->server().route("/agenda.ics", [](const Request&) {
        return attachment("text/calendar", "agenda.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    });
    PageScripts page(world->server());
    const auto user = DownloadingUser::make(*world);
    // The folder named for downloads lies under a file.
    std::ofstream(user.user.home / "not-a-folder") << "a file";
    std::ofstream(user.user.home / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/not-a-folder/Downloads\"\n";
    RunningQel qel(user.user, user.environment);
    ASSERT_TRUE(world->server().wait_for_report("ready", 60s)) << qel.stderr_text();

    page.run("location.href = '/agenda.ics';");
    std::string why;
    Accessibility* a11y = Accessibility::get(*world, why);
    ASSERT_NE(a11y, nullptr) << why;
    const pid_t pid = qel.process().pid();
    const auto failed = a11y->wait_for(pid, "label", "agenda.ics", 30s);
    ASSERT_TRUE(failed) << describe(a11y->widgets(pid));
    EXPECT_THAT(*failed, HasSubstr("Échec du téléchargement"));
    EXPECT_EQ(qel.stderr_text(),
              "download of \"agenda.ics\" failed, the file cannot be written (cannot create the folder \"" +
                  (user.user.home / "not-a-folder" / "Downloads").string() +
                  "\": Not a directory (os error 20)); nothing is kept under its name\n");
    // Nowhere else either.
    EXPECT_FALSE(fs::exists(user.user.home / "agenda.ics"));
}

}  // namespace
}  // namespace qel::e2e::window
