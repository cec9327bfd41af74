/*
 * Routes every request for a new window away from WebKit: both signal routes pass the requested
 * address to window::decide_new_window, which either refuses it with a log line or names an
 * address to open in the browser. An accepted address is handed off in two asynchronous GIO steps,
 * first the look-up of the default application for its scheme and then its launch. One heap
 * BrowserLaunch is carried through both callbacks as user data and freed by whichever callback
 * ends the chain. Each signal connection owns its own heap copy of the window label, which
 * free_label deletes when the closure goes.
 */
#include "shell/backend/new_window_handoff.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <string>
#include <variant>

#include "shell/backend/user_launch.hpp"
#include "shell/runtime/callback_guard.hpp"
#include "shell/support/gobject_ptr.hpp"
#include "shell/window/new_window_request.hpp"

namespace shell::backend {

namespace {

// One hand-off to the browser, from the look-up of the scheme's application to its launch.
struct BrowserLaunch {
    std::string label;
    std::string address;
    std::string scheme;
    GObjectPtr<GAppLaunchContext> context;
    // Null until on_browser_found stores the application found for the scheme.
    GObjectPtr<GAppInfo> browser;
};

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
    runtime::guard_callback([&] {
        // Takes back ownership of the launch released in on_browser_found, so it is freed on every
        // path out of this callback.
        const std::unique_ptr<BrowserLaunch> launch(static_cast<BrowserLaunch*>(data));
        GError* raw = nullptr;
        if (!g_app_info_launch_uris_finish(launch->browser.get(), result, &raw)) {
            // The error may be null even when the launch failed, hence the "unknown error" text.
            const GErrorPtr error(raw);
            std::fprintf(stderr, "window \"%s\": the default browser could not be started: %s\n",
                         launch->label.c_str(), error ? error->message : "unknown error");
        }
    });
}

// Only the application registered for the scheme is started: GIO's launch of an address by
// itself would, without one, fetch the address to guess an application from its content, or
// hand it to the desktop portal.
void on_browser_found(GObject*, GAsyncResult* result, gpointer data) {
    runtime::guard_callback([&] {
        // Owns the launch for this step: returning early, as when no browser is registered, frees
        // it.
        std::unique_ptr<BrowserLaunch> launch(static_cast<BrowserLaunch*>(data));
        GError* raw = nullptr;
        launch->browser = adopt(g_app_info_get_default_for_uri_scheme_finish(result, &raw));
        const GErrorPtr error(raw);
        if (!launch->browser) {
            std::fprintf(stderr,
                         "window \"%s\": no browser is registered for %s: addresses; the address is "
                         "not opened\n",
                         launch->label.c_str(), launch->scheme.c_str());
            return;
        }
        // A one-element list on the stack; its data points into launch->address, which stays alive
        // because the same BrowserLaunch goes on to on_launched.
        GList uris{.data = launch->address.data(), .next = nullptr, .prev = nullptr};
        // Read before the call because the order in which arguments are evaluated is unspecified,
        // and launch.release() could otherwise run before launch->browser is read.
        GAppInfo* browser = launch->browser.get();
        GAppLaunchContext* context = launch->context.get();
        g_app_info_launch_uris_async(browser, &uris, context, nullptr, &on_launched, launch.release());
    });
}

void hand_off(WebKitWebView* webview, WebKitNavigationAction* action, const std::string& label) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = request == nullptr ? nullptr : webkit_uri_request_get_uri(request);
    // A missing request or URI becomes an empty address, leaving the refusal to decide_new_window.
    const auto decision = window::decide_new_window(label, uri == nullptr ? "" : uri);
    if (const auto* refused = std::get_if<window::RefuseNewWindow>(&decision)) {
        std::fprintf(stderr, "%s\n", refused->log_line.c_str());
        return;
    }
    const auto& open = std::get<window::OpenInBrowser>(decision);
    // Null when the address has no scheme; an empty scheme is then what gets looked up.
    const GCharPtr scheme(g_uri_parse_scheme(open.address.c_str()));
    auto launch = std::make_unique<BrowserLaunch>(BrowserLaunch{
        .label = label,
        .address = open.address,
        .scheme = scheme ? scheme.get() : "",
        .context = user_launch_context(gtk_widget_get_display(GTK_WIDGET(webview))),
        .browser = nullptr,
    });
    // Read before the call for the same reason as in on_browser_found: release() may be evaluated
    // first.
    const char* wanted = launch->scheme.c_str();
    g_app_info_get_default_for_uri_scheme_async(wanted, nullptr, &on_browser_found, launch.release());
}

// `window.open`, and any other request that reaches the engine's window creation.
GtkWidget* on_create(WebKitWebView* webview, WebKitNavigationAction* action, gpointer label) {
    try {
        // The label is the std::string allocated for this connection in attach_new_window_handoff.
        hand_off(webview, action, *static_cast<const std::string*>(label));
    } catch (...) {
        // Nothing unwinds into WebKit; the request is dropped.
    }
    // Null tells WebKit that no webview was created, so `window.open` returns null.
    return nullptr;
}

// `target="_blank"` links and forms: decided before any window would be created.
gboolean on_decide_policy(WebKitWebView* webview, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer label) {
    // Navigation and response decisions return FALSE, leaving them to other handlers and WebKit's
    // default.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
    try {
        hand_off(webview,
                 webkit_navigation_policy_decision_get_navigation_action(
                     WEBKIT_NAVIGATION_POLICY_DECISION(decision)),
                 *static_cast<const std::string*>(label));
    } catch (...) {
    }
    // Ignored even when hand_off threw, so the link never loads in a new window; TRUE marks the
    // decision as taken.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Destroy notify for the label copy given to each connection.
void free_label(gpointer label, GClosure*) { delete static_cast<std::string*>(label); }

}  // namespace

void attach_new_window_handoff(WebKitWebView* webview, const std::string& window_label) {
    g_signal_connect_data(webview, "create", G_CALLBACK(&on_create), new std::string(window_label),
                          &free_label, static_cast<GConnectFlags>(0));
    g_signal_connect_data(webview, "decide-policy", G_CALLBACK(&on_decide_policy),
                          new std::string(window_label), &free_label, static_cast<GConnectFlags>(0));
}

}  // namespace shell::backend
