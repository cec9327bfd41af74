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
#include <memory>
#include <string>
#include <vector>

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
using ::testing::Not;

constexpr const char* kProbe =
    "JSON.stringify({bridge: typeof window.__QEL__, marker: typeof window.__marker,"
    " href: location.href, text: document.body ? document.body.innerText : ''})";

// A real window of this process on the test world's display, with the web context every case
// shares.
class ShellPage : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why_not;
        world_ = qel::e2e::World::get(why_not);
        if (world_ == nullptr) GTEST_SKIP() << why_not;
        static const bool gtk_ready = [this] {
            setenv("DISPLAY", world_->display().name().c_str(), 1);
            return gtk_init_check(nullptr, nullptr) != 0;
        }();
        ASSERT_TRUE(gtk_ready);
        world_->server().reset();
        world_->server().route("/app", qel::e2e::serve_html("<title>app</title><body>app page</body>"));
        const auto dir = world_->fresh_directory("shell-page");
        auto made = shell::backend::WebContext::create(
            {.folders = {.data = dir / "data", .cache = dir / "cache"},
             .ephemeral = shell::backend::Ephemeral::No, .proxy = std::nullopt},
            [](std::string_view) { return std::optional<std::vector<std::uint8_t>>(); });
        ASSERT_TRUE(made.ok());
        context_ = made.value();
    }

    // A window on `address`, with the page channel and a global script attached as the shell
    // attaches them when `with_channel` says so.
    // `before` runs on the view before the shell connects its own handlers.
    std::unique_ptr<shell::backend::NativeWindow> open(
        const std::string& address, bool with_channel,
        std::function<void(WebKitWebView*)> before = {}) {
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
        shell::backend::WindowRequest request{
            .spec = spec, .address = address, .context = context_,
            .icon = std::nullopt, .parent = nullptr, .prepare = {}, .on_destroyed = {}};
        request.prepare = [channel, scripts, with_channel, before](
                              WebKitWebView* view, WebKitUserContentManager* content,
                              const shell::settings::WindowSpec& prepared) {
            if (before) before(view);
            if (with_channel) {
                shell::backend::attach_page_channel(view, content, prepared.label, scripts, channel);
            }
        };
        auto window = shell::backend::NativeWindow::open(std::move(request));
        if (!window.ok()) {
            ADD_FAILURE() << "the window did not open";
            return nullptr;
        }
        return std::move(window).value();
    }

    static bool shows_shell_page(WebKitWebView* view) {
        return run_until([&] { return uri_of(view) == "qel-shell://page/" && !webkit_web_view_is_loading(view); },
                         30s);
    }

    qel::e2e::World* world_ = nullptr;
    std::shared_ptr<shell::backend::WebContext> context_;
};

// Every navigation the view's policy was asked about, in order.
void record_navigations(WebKitWebView* view, std::vector<std::string>& asked) {
    g_signal_connect(view, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer out) {
                         if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
                             auto* action = webkit_navigation_policy_decision_get_navigation_action(
                                 WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                             static_cast<std::vector<std::string>*>(out)->push_back(
                                 webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
                         }
                         return FALSE;
                     }),
                     &asked);
}

TEST_F(ShellPage, HoldsNeitherTheBridgeNorGlobalScriptsAndNoWebPageReachesIt) {
    // Nothing listens on that port: the load fails, the shell's page comes.
    auto window = open("https://norvela.com:8444/app", true);
    ASSERT_TRUE(window);
    WebKitWebView* view = window->webview();
    ASSERT_TRUE(shows_shell_page(view)) << uri_of(view);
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

    // A web page cannot take the window to the shell's page (a local scheme): the engine refuses
    // it before asking the policy, which is asked about the next link in the order they were
    // followed.
    std::vector<std::string> asked;
    record_navigations(view, asked);
    evaluate(view,
             "const to = (href) => { const a = document.createElement('a'); a.href = href;"
             " document.body.appendChild(a); a.click(); };"
             " to('qel-shell://page/'); setTimeout(() => to('https://norvela.com/app?after'), 0); 'asked'");
    ASSERT_TRUE(run_until([&] { return uri_of(view) == "https://norvela.com/app?after" && !webkit_web_view_is_loading(view); }, 30s))
        << uri_of(view);
    EXPECT_EQ(asked, std::vector<std::string>{"https://norvela.com/app?after"});
    gtk_widget_destroy(GTK_WIDGET(window->window()));
}

// No failed load shows the engine's own error page, which writes the error's text unescaped
// into a document at the failing address: the shell's page names nothing of the address, and
// holds neither bridge nor global script.
TEST_F(ShellPage, NoFailedLoadShowsTheEnginesErrorPage) {
    for (const char* address : {"qel://localhost/%3Cb%20id=injected%3Ex%3C/b%3E",
                                "qel://elsewhere/%3Cb%20id=injected%3Ex%3C/b%3E", "qel:%3Cb%3Ex"}) {
        SCOPED_TRACE(address);
        // What the failed load's error says: the local protocol's text names nothing of the
        // address.
        std::vector<std::string> errors;
        auto window = open(address, true, [&errors](WebKitWebView* view) {
            g_signal_connect(view, "load-failed",
                             G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                                            gpointer out) {
                                 static_cast<std::vector<std::string>*>(out)->push_back(error->message);
                                 return FALSE;
                             }),
                             &errors);
        });
        ASSERT_TRUE(window);
        WebKitWebView* view = window->webview();
        ASSERT_TRUE(shows_shell_page(view)) << uri_of(view);
        const std::string shown = evaluate(view, kProbe);
        EXPECT_THAT(shown, HasSubstr(R"("bridge":"undefined")"));
        EXPECT_THAT(shown, HasSubstr(R"("marker":"undefined")"));
        EXPECT_THAT(shown, HasSubstr("qel ne peut pas afficher cette page"));
        EXPECT_THAT(shown, HasSubstr("Elle est introuvable."));
        EXPECT_EQ(evaluate(view, "String(document.getElementById('injected'))"), "null");
        EXPECT_THAT(shown, Not(HasSubstr("<b")));
        EXPECT_THAT(shown, Not(HasSubstr("localhost")));
        EXPECT_EQ(errors, std::vector<std::string>{"not found"});
        gtk_widget_destroy(GTK_WIDGET(window->window()));
    }
}

// The engine's errors for each way a load can fail, as they come from the network, each named
// on the shell's page.
TEST_F(ShellPage, NamesTheReasonOfEachNetworkFailure) {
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
        auto window = open(row.address, false);
        ASSERT_TRUE(window);
        WebKitWebView* view = window->webview();
        EXPECT_TRUE(shows_shell_page(view)) << row.address << ": " << uri_of(view);
        EXPECT_THAT(evaluate(view, "document.body.innerText"), HasSubstr(row.says)) << row.address;
        gtk_widget_destroy(GTK_WIDGET(window->window()));
    }
    g_socket_service_stop(service);
    g_object_unref(service);
}

}  // namespace
