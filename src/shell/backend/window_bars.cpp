#include "shell/backend/window_bars.hpp"

namespace shell::backend {

namespace {

constexpr const char* kStripKey = "qel-bar-strip";

// The strip is destroyed with its window: the webview's note of it goes with it.
void forget_strip(WebKitWebView* webview) {
    g_object_set_data(G_OBJECT(webview), kStripKey, nullptr);
}

}  // namespace

GtkWidget* make_window_content(WebKitWebView* webview) {
    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* strip = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(content), strip, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), GTK_WIDGET(webview), TRUE, TRUE, 0);
    g_object_set_data(G_OBJECT(webview), kStripKey, strip);
    // Tied to the webview: no call reaches a webview that is gone.
    g_signal_connect_object(strip, "destroy", G_CALLBACK(&forget_strip), webview,
                            G_CONNECT_SWAPPED);
    return content;
}

GtkBox* bar_strip_of(WebKitWebView* webview) {
    return static_cast<GtkBox*>(g_object_get_data(G_OBJECT(webview), kStripKey));
}

void add_bar(GtkBox* strip, GtkWidget* bar) {
    gtk_box_pack_start(strip, bar, FALSE, FALSE, 0);
    gtk_widget_show_all(bar);
}

}  // namespace shell::backend
