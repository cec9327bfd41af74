#include "shell/backend/desktop_notifications.hpp"

#include "shell/runtime/callback_guard.hpp"

namespace shell::backend {

namespace {

void on_notification_clicked(WebKitNotification*, gpointer webview) {
    runtime::guard_callback([webview] {
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(webview));
        if (GTK_IS_WINDOW(top) && gtk_widget_is_toplevel(top)) gtk_window_present(GTK_WINDOW(top));
    });
}

gboolean on_show_notification(WebKitWebView* webview, WebKitNotification* notification, gpointer) {
    runtime::guard_callback([&] {
        // Tied to the webview: a notification clicked after its window is gone presents nothing.
        g_signal_connect_object(notification, "clicked", G_CALLBACK(on_notification_clicked), webview,
                                static_cast<GConnectFlags>(0));
    });
    return FALSE;  // WebKit shows it on the desktop itself
}

}  // namespace

void name_application(const std::string& name) {
    static bool named = false;
    if (named) return;
    named = true;
    g_set_application_name(name.c_str());
}

void attach_desktop_notifications(WebKitWebView* webview) {
    g_signal_connect(webview, "show-notification", G_CALLBACK(on_show_notification), nullptr);
}

}  // namespace shell::backend
