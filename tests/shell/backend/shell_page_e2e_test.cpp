// The shell's own page in a real webview of this process, with the page channel and a global
// script attached as the shell attaches them: a page script there finds neither the bridge nor
// the global script, the page's address is the shell's and not the application's, and a web page
// cannot navigate to it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>

#include "e2e/harness/world.hpp"
#include "shell/access/access_gate.hpp"
#include "shell/backend/native_window.hpp"
#include "shell/backend/page_channel.hpp"
#include "shell/backend/web_context.hpp"
#include "shell/backend/webview_test_support.hpp"
#include "shell/channel/command_registry.hpp"

namespace {

using namespace std::chrono_literals;
using qel::backend_test::run_until;
using qel::backend_test::uri_of;
using qel::backend_test::evaluate;
using ::testing::HasSubstr;

constexpr const char* kProbe =
    "JSON.stringify({bridge: typeof window.__QEL__, marker: typeof window.__marker,"
    " href: location.href, text: document.body ? document.body.innerText : ''})";

TEST(ShellPage, HoldsNeitherTheBridgeNorGlobalScriptsAndNoWebPageReachesIt) {
    std::string why_not;
    qel::e2e::World* world = qel::e2e::World::get(why_not);
    if (world == nullptr) GTEST_SKIP() << why_not;
    static const bool gtk_ready = [world] {
        setenv("DISPLAY", world->display().name().c_str(), 1);
        return gtk_init_check(nullptr, nullptr) != 0;
    }();
    ASSERT_TRUE(gtk_ready);
    world->server().reset();
    world->server().route("/app", qel::e2e::serve_html("<title>app</title><body>app page</body>"));

    const auto dir = world->fresh_directory("shell-page");
    auto context = shell::backend::WebContext::create(
        {.folders = {.data = dir / "data", .cache = dir / "cache"},
         .ephemeral = shell::backend::Ephemeral::No, .proxy = std::nullopt},
        [](std::string_view) { return std::optional<std::vector<std::uint8_t>>(); });
    ASSERT_TRUE(context.ok());

    static const auto key = shell::channel::InvokeKey::draw();
    static const shell::access::AccessGate gate{{}, {}};
    static std::mutex gate_lock;
    static const shell::channel::CommandRegistry registry;
    auto channel = std::make_shared<const shell::backend::PageChannelSetup>(shell::backend::PageChannelSetup{
        .key = key, .base_address = *shell::url::parse("https://norvela.com/"),
        .custom_protocols = {}, .gate = gate, .gate_lock = gate_lock, .registry = registry,
        .builder_handler = shell::channel::default_command_handler(),
        .freezing = shell::channel::PrototypeFreezing::No});
    const std::optional<std::vector<std::string>> scripts =
        std::vector<std::string>{"window.__marker = 'injected';"};
    shell::settings::WindowSpec spec;
    spec.label = "main";
    // Nothing listens on that port: the load fails, the shell's page comes.
    auto window = shell::backend::NativeWindow::open(shell::backend::WindowRequest{
        .spec = spec, .address = "https://norvela.com:8444/app", .context = context.value(),
        .icon = std::nullopt, .parent = nullptr,
        .prepare = [channel, scripts](WebKitWebView* view, WebKitUserContentManager* content,
                                      const shell::settings::WindowSpec& prepared) {
            shell::backend::attach_page_channel(view, content, prepared.label, scripts, channel);
        },
        .on_destroyed = {}});
    ASSERT_TRUE(window.ok());
    WebKitWebView* view = window.value()->webview();
    ASSERT_TRUE(run_until([&] { return uri_of(view) == "qel-shell://page/" && !webkit_web_view_is_loading(view); }, 30s))
        << uri_of(view);
    const std::string shell_page = evaluate(view, kProbe);
    EXPECT_THAT(shell_page, HasSubstr(R"("bridge":"undefined")"));
    EXPECT_THAT(shell_page, HasSubstr(R"("marker":"undefined")"));
    EXPECT_THAT(shell_page, HasSubstr(R"("href":"qel-shell://page/")"));
    EXPECT_THAT(shell_page, HasSubstr("qel ne peut pas joindre norvela.com"));

    // The same view on the application page has both: the probe sees what is there.
    webkit_web_view_load_uri(view, "https://norvela.com/app");
    ASSERT_TRUE(run_until([&] { return uri_of(view) == "https://norvela.com/app" && !webkit_web_view_is_loading(view); }, 30s));
    const std::string app_page = evaluate(view, kProbe);
    EXPECT_THAT(app_page, HasSubstr(R"("bridge":"object")"));
    EXPECT_THAT(app_page, HasSubstr(R"("marker":"string")"));

    // A web page cannot take the window to the shell's page (a local scheme).
    evaluate(view, "location.href = 'qel-shell://page/'; 'asked'");
    run_until([] { return false; }, 1500ms);
    EXPECT_EQ(uri_of(view), "https://norvela.com/app");
    gtk_widget_destroy(GTK_WIDGET(window.value()->window()));
}

// The engine's errors for each way a load can fail, as they come from the network, each named
// on the shell's page.
TEST(ShellPage, NamesTheReasonOfEachNetworkFailure) {
    std::string why_not;
    qel::e2e::World* world = qel::e2e::World::get(why_not);
    if (world == nullptr) GTEST_SKIP() << why_not;
    static const bool gtk_ready = [world] {
        setenv("DISPLAY", world->display().name().c_str(), 1);
        return gtk_init_check(nullptr, nullptr) != 0;
    }();
    ASSERT_TRUE(gtk_ready);
    // Accepts connections and closes them at once.
    GSocketService* service = g_socket_service_new();
    ASSERT_TRUE(g_socket_listener_add_inet_port(G_SOCKET_LISTENER(service), 8446, nullptr, nullptr));
    g_signal_connect(service, "incoming",
                     G_CALLBACK(+[](GSocketService*, GSocketConnection* connection, GObject*, gpointer) {
                         g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
                         return TRUE;
                     }),
                     nullptr);
    g_socket_service_start(service);

    const auto dir = world->fresh_directory("failures");
    auto context = shell::backend::WebContext::create(
        {.folders = {.data = dir / "data", .cache = dir / "cache"},
         .ephemeral = shell::backend::Ephemeral::No, .proxy = std::nullopt},
        [](std::string_view) { return std::optional<std::vector<std::uint8_t>>(); });
    ASSERT_TRUE(context.ok());
    shell::settings::WindowSpec spec;
    spec.label = "main";
    struct Row {
        const char* address;
        const char* says;
    };
    const Row rows[] = {
        {"https://nowhere.invalid/app", "qel ne peut pas joindre nowhere.invalid"},
        {"https://nowhere.invalid/app", "Son nom est introuvable"},
        {"https://norvela.com:8444/app", "Le serveur refuse la connexion"},
        {"http://norvela.com:8446/app", "La connexion au serveur a été coupée"},
        {"https://norvela.com:8446/app", "La connexion au serveur a été coupée"},
        // The test server's certificate does not name "localhost".
        {"https://localhost/app", "Le certificat de localhost est refusé : il a été établi pour un autre nom."},
    };
    for (const Row& row : rows) {
        auto window = shell::backend::NativeWindow::open(shell::backend::WindowRequest{
            .spec = spec, .address = row.address, .context = context.value(),
            .icon = std::nullopt, .parent = nullptr,
            .prepare = {}, .on_destroyed = {}});
        ASSERT_TRUE(window.ok());
        WebKitWebView* view = window.value()->webview();
        EXPECT_TRUE(run_until([&] { return uri_of(view) == "qel-shell://page/" && !webkit_web_view_is_loading(view); }, 30s))
            << row.address << ": " << uri_of(view);
        EXPECT_THAT(evaluate(view, "document.body.innerText"), HasSubstr(row.says)) << row.address;
        gtk_widget_destroy(GTK_WIDGET(window.value()->window()));
    }
    g_socket_service_stop(service);
    g_object_unref(service);
}

}  // namespace
