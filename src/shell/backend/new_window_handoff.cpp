#include "shell/backend/new_window_handoff.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <variant>

#include "shell/backend/user_launch.hpp"
#include "shell/support/gobject_ptr.hpp"
#include "shell/window/new_window_request.hpp"

namespace shell::backend {

namespace {

void on_launched(GObject*, GAsyncResult* result, gpointer label_pointer) {
    const std::unique_ptr<std::string> label(static_cast<std::string*>(label_pointer));
    GError* raw = nullptr;
    if (!g_app_info_launch_default_for_uri_finish(result, &raw)) {
        const GErrorPtr error(raw);
        std::fprintf(stderr, "window \"%s\": the default browser could not be started: %s\n",
                     label->c_str(), error ? error->message : "unknown error");
    }
}

void hand_off(WebKitWebView* webview, WebKitNavigationAction* action, const std::string& label) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = request == nullptr ? nullptr : webkit_uri_request_get_uri(request);
    const auto decision = window::decide_new_window(label, uri == nullptr ? "" : uri);
    if (const auto* refused = std::get_if<window::RefuseNewWindow>(&decision)) {
        std::fprintf(stderr, "%s\n", refused->log_line.c_str());
        return;
    }
    const auto& open = std::get<window::OpenInBrowser>(decision);
    auto launch = user_launch_context(gtk_widget_get_display(GTK_WIDGET(webview)));
    g_app_info_launch_default_for_uri_async(open.address.c_str(), launch.get(),
                                            nullptr, &on_launched, new std::string(label));
}

// `window.open`, and any other request that reaches the engine's window creation.
GtkWidget* on_create(WebKitWebView* webview, WebKitNavigationAction* action, gpointer label) {
    try {
        hand_off(webview, action, *static_cast<const std::string*>(label));
    } catch (...) {
        // Nothing unwinds into WebKit; the request is dropped.
    }
    return nullptr;
}

// `target="_blank"` links and forms: decided before any window would be created.
gboolean on_decide_policy(WebKitWebView* webview, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer label) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
    try {
        hand_off(webview,
                 webkit_navigation_policy_decision_get_navigation_action(
                     WEBKIT_NAVIGATION_POLICY_DECISION(decision)),
                 *static_cast<const std::string*>(label));
    } catch (...) {
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void free_label(gpointer label, GClosure*) { delete static_cast<std::string*>(label); }

}  // namespace

void attach_new_window_handoff(WebKitWebView* webview, const std::string& window_label) {
    g_signal_connect_data(webview, "create", G_CALLBACK(&on_create), new std::string(window_label),
                          &free_label, static_cast<GConnectFlags>(0));
    g_signal_connect_data(webview, "decide-policy", G_CALLBACK(&on_decide_policy),
                          new std::string(window_label), &free_label, static_cast<GConnectFlags>(0));
}

}  // namespace shell::backend
