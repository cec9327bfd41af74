// The backend in this process, on the harness's display: web contexts with their folders, the
// local protocol, TLS, and windows built from a WindowSpec, read back through X.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "e2e/harness/world.hpp"
#include "shell/assets/asset_table.hpp"
#include "shell/backend/event_loop.hpp"
#include "shell/backend/native_window.hpp"
#include "shell/backend/web_context.hpp"
#include "shell/backend/webview_test_support.hpp"

namespace {

using namespace std::chrono_literals;
using qel::backend_test::run_until;
using shell::backend::AssetLookup;
using shell::backend::NativeWindow;
using shell::backend::WebContext;
using shell::backend::WebContextOptions;

// A lookup over two in-memory pages. std::less<> lets find take the string_view without building a
// string, and an unknown path gives nullopt, as a table miss would.
AssetLookup fixture_lookup() {
    static const std::map<std::string, std::string, std::less<>> files = {
        {"index.html", "<title>fixture index</title>"},
        {"about.html", "<title>about page</title>"},
    };
    return [](std::string_view path) -> std::optional<std::vector<std::uint8_t>> {
        auto found = files.find(path);
        if (found == files.end()) return std::nullopt;
        return std::vector<std::uint8_t>(found->second.begin(), found->second.end());
    };
}

// Each test gets a world from the harness, or is skipped with the reason World::get gives.
class Backend : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why_not;
        world_ = qel::e2e::World::get(why_not);
        if (world_ == nullptr) GTEST_SKIP() << why_not;
        // A static initializer runs once per process, so the environment is set and GTK
        // initialised only on the first SetUp; later tests reuse the result.
        static const bool gtk_ready = [this] {
            // The process takes a test user's environment (display, home, XDG folders, session
            // bus): GTK and WebKit, its sandbox included, keep their files in the world's folders.
            const auto user = qel::e2e::TestUser::make(*world_);
            for (const auto& [name, value] : user.environment(*world_)) {
                // Overwrite is on, so the test user's values replace whatever the runner's
                // environment held.
                setenv(name.c_str(), value.c_str(), 1);
            }
            return gtk_init_check(nullptr, nullptr) != 0;
        }();
        ASSERT_TRUE(gtk_ready);
        // A fresh directory per test keeps folders created by one test from satisfying another's
        // checks.
        dir_ = world_->fresh_directory("backend");
    }

    // Gives a persistent context (Ephemeral::No) with its data and cache under dir_. On failure it
    // records a non-fatal failure and returns null, which callers assert against.
    std::shared_ptr<WebContext> context(AssetLookup lookup) {
        auto made = WebContext::create(
            WebContextOptions{.folders = {.data = dir_ / "data", .cache = dir_ / "cache"},
                              .ephemeral = shell::backend::Ephemeral::No,
                              .proxy = std::nullopt},
            std::move(lookup));
        EXPECT_TRUE(made.ok());
        return made.ok() ? made.value() : nullptr;
    }

    // A window on `address`, with the fields of the window record `spec`.
    std::unique_ptr<NativeWindow> open(const shell::settings::WindowSpec& spec, std::string address,
                                       std::shared_ptr<WebContext> web_context,
                                       const std::optional<shell::icons::Image>& icon = std::nullopt) {
        // The window has no parent, no prepare hook and no destroy callback.
        auto window = NativeWindow::open(shell::backend::WindowRequest{
            .spec = spec, .address = std::move(address), .context = std::move(web_context),
            .icon = icon, .parent = nullptr, .prepare = {},
            .on_destroyed = {}});
        EXPECT_TRUE(window.ok());
        // The window is moved out of the result, so the caller owns it.
        return window.ok() ? std::move(window).value() : nullptr;
    }

    // Waits for the view's current load to end, then loads `address` to its end.
    struct Load {
        // Set by load-changed only on WEBKIT_LOAD_FINISHED.
        bool finished = false;
        // The message of the load-failed error; it stays empty when no load failed.
        std::string failure;
        // Set when load-failed-with-tls-errors is emitted.
        bool tls_failure = false;
    };
    // `address` absent: watches the load the view has begun (signals come only from the loop,
    // so nothing is missed between its start and here).
    Load load(WebKitWebView* view, const char* address) {
        // Waits for any earlier load to stop first, so its finish event is not counted for the new
        // one.
        if (address != nullptr) run_until([&] { return !webkit_web_view_is_loading(view); }, 30s);
        Load state;
        const gulong changed = g_signal_connect(
            view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                // Only the finished event counts; the earlier stages of the load are ignored.
                if (event == WEBKIT_LOAD_FINISHED) static_cast<Load*>(data)->finished = true;
            }),
            &state);
        // An emission hook, as the shell's own handler takes every failed load for itself and
        // stops the emission.
        const guint load_failed = g_signal_lookup("load-failed", WEBKIT_TYPE_WEB_VIEW);
        // The hook runs before any handler can stop the emission. For load-failed, values[0] is
        // the view and the fourth value (index 3) is the GError, hence the count check.
        const gulong failed = g_signal_add_emission_hook(
            load_failed, 0,
            +[](GSignalInvocationHint*, guint count, const GValue* values, gpointer data) -> gboolean {
                if (count >= 4) {
                    if (const auto* error = static_cast<const GError*>(g_value_get_boxed(&values[3]))) {
                        static_cast<Load*>(data)->failure = error->message;
                    }
                }
                // Returning TRUE keeps the hook installed until it is removed below.
                return TRUE;
            },
            &state, nullptr);
        const gulong tls = g_signal_connect(
            view, "load-failed-with-tls-errors",
            G_CALLBACK(+[](WebKitWebView*, char*, GTlsCertificate*, GTlsCertificateFlags, gpointer data) {
                static_cast<Load*>(data)->tls_failure = true;
                // Returning FALSE lets the other handlers of the signal still run.
                return FALSE;
            }),
            &state);
        if (address != nullptr) webkit_web_view_load_uri(view, address);
        // The result is ignored; callers read the fields, and a load that never ends leaves
        // finished false after 30 seconds.
        run_until([&] { return state.finished; }, 30s);
        // All three connections point at the local state, so each must go before it goes out of
        // scope; the emission hook would otherwise fire on any view's later failure.
        g_signal_handler_disconnect(view, changed);
        g_signal_remove_emission_hook(load_failed, failed);
        g_signal_handler_disconnect(view, tls);
        return state;
    }

    // Stays null when the test is skipped.
    qel::e2e::World* world_ = nullptr;
    std::filesystem::path dir_;
};

TEST_F(Backend, CreatesPrivateDataAndCacheFoldersWithTheirParents) {
    // Creating the context is what makes both folders, so they are checked right after it.
    ASSERT_TRUE(context(fixture_lookup()));
    for (const auto& folder : {dir_ / "data", dir_ / "cache"}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
        // Only the owner may read, write or enter either folder.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    // The data folder cannot be created under /proc, so create must fail with an error naming that
    // path.
    auto blocked = WebContext::create(
        WebContextOptions{.folders = {.data = "/proc/qel-cannot/data", .cache = dir_ / "c2"},
                          .ephemeral = shell::backend::Ephemeral::No, .proxy = std::nullopt},
        fixture_lookup());
    ASSERT_FALSE(blocked.ok());
    EXPECT_THAT(blocked.error().text(),
                ::testing::StartsWith("cannot create the webview data folder \"/proc/qel-cannot/data\": "));
}

TEST_F(Backend, LocalProtocolServesTheTableWithItsFallbacks) {
    auto web_context = context(fixture_lookup());
    ASSERT_TRUE(web_context);
    // The root address is answered by index.html, whose title is awaited below.
    auto window = open(shell::settings::WindowSpec{}, "qel://localhost/", web_context);
    ASSERT_TRUE(window);
    ASSERT_TRUE(run_until([&] { return webkit_web_view_get_title(window->webview()) != nullptr &&
                                       std::string(webkit_web_view_get_title(window->webview())) ==
                                           "fixture index"; },
                          30s));
    // /about resolves through the .html fallback; an empty failure means load-failed was never
    // emitted.
    EXPECT_EQ(load(window->webview(), "qel://localhost/about").failure, "");
    // The title reaches the view on its own message, possibly after the load's end.
    EXPECT_TRUE(run_until([&] { return std::string(webkit_web_view_get_title(window->webview())) ==
                                       "about page"; },
                          10s))
        << webkit_web_view_get_title(window->webview());
    // Destroying the window keeps it from lingering on the display into later tests.
    gtk_widget_destroy(GTK_WIDGET(window->window()));
}

TEST_F(Backend, EmptyTableAnswersEveryPathWithNotFound) {
    // Static, so the captureless lambda can reach the table and the table outlives the context.
    static const auto table = shell::assets::AssetTable::empty();
    auto web_context = context([](std::string_view path) { return table.lookup(path); });
    ASSERT_TRUE(web_context);
    auto window = open(shell::settings::WindowSpec{}, "about:blank", web_context);
    ASSERT_TRUE(window);
    // The error's text is the same for every address and names nothing of it: the page chose it.
    for (const char* address : {"qel://localhost/", "qel://localhost/index.html",
                                "qel://localhost/app", "qel://elsewhere/index.html",
                                "qel://localhost/%3Cb%3Ex%3C/b%3E"}) {
        EXPECT_EQ(load(window->webview(), address).failure, "not found") << address;
    }
    gtk_widget_destroy(GTK_WIDGET(window->window()));
}

TEST_F(Backend, CertificateErrorsEndTheLoad) {
    // Clears earlier routes, then serves /app.
    world_->server().reset();
    world_->server().route("/app", qel::e2e::serve_html("<title>should not show</title>"));
    auto web_context = context(fixture_lookup());
    // The test server's certificate does not name "localhost".
    auto window = open(shell::settings::WindowSpec{}, "https://localhost/app", web_context);
    ASSERT_TRUE(window);
    // A null address watches the load that open already began.
    const Load state = load(window->webview(), nullptr);
    // On failure, the message shows the other fields to tell a plain failure from a missing TLS
    // one.
    EXPECT_TRUE(state.tls_failure) << "failure: " << state.failure << ", finished: " << state.finished;
    // The served page must never have rendered its title.
    EXPECT_STRNE(webkit_web_view_get_title(window->webview()), "should not show");
    gtk_widget_destroy(GTK_WIDGET(window->window()));
}

TEST_F(Backend, WindowCarriesTitleSizeLimitsAndIconToTheWindowSystem) {
    auto web_context = context(fixture_lookup());
    shell::settings::WindowSpec spec;
    spec.title = "limits";
    spec.width = 700;
    spec.height = 500;
    spec.min_width = 400;
    spec.min_height = 300;
    spec.max_width = 1000;
    spec.max_height = 900;
    // A 2 × 2 icon: red, green / blue, half-transparent white.
    const shell::icons::Image icon{.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                            255, 255, 255, 128},
                                   .width = 2, .height = 2};
    auto window = open(spec, "qel://localhost/", web_context, icon);
    ASSERT_TRUE(window);
    // Waits for a window of this process on the harness display, as the window system reports it.
    const auto shown = world_->display().wait_for_window(getpid(), 20s);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "limits");
    EXPECT_EQ(shown->width, 700);
    EXPECT_EQ(shown->height, 500);
    // The minimum and maximum sizes reach the window system as size hints.
    EXPECT_EQ(shown->hints.min_size, std::make_optional(std::make_pair(400, 300)));
    EXPECT_EQ(shown->hints.max_size, std::make_optional(std::make_pair(1000, 900)));
    ASSERT_EQ(shown->icons.size(), 1u);
    // Each RGBA pixel becomes one ARGB word with alpha in the top byte: 255,0,0,255 gives
    // 0xffff0000, and 255,255,255,128 gives 0x80ffffff.
    EXPECT_EQ(shown->icons[0].argb,
              (std::vector<std::uint32_t>{0xffff0000, 0xff00ff00, 0xff0000ff, 0x80ffffff}));
    gtk_widget_destroy(GTK_WIDGET(window->window()));
    // Waits until the window is gone, so the next test's wait_for_window cannot find this one.
    run_until([&] { return world_->display().windows_of(getpid()).empty(); }, 10s);
}

}  // namespace

namespace {

// Creation on a spawned thread must fail with NotOnMainThread. The error is copied out inside the
// thread and read only after join.
TEST(EventLoopCreation, RefusesAnyThreadButTheMainThread) {
    std::optional<shell::backend::EventLoopError> error;
    std::thread([&] {
        auto loop = shell::backend::EventLoop::create("com.norvela.desktop");
        if (!loop.ok()) error = loop.error();
    }).join();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, shell::backend::EventLoopError::Kind::NotOnMainThread);
    EXPECT_EQ(error->debug_text(),
              "NotOnMainThread(\"the event loop must be created on the process's main thread\")");
}

}  // namespace
