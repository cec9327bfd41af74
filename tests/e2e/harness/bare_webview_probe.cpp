// The harness's own check program: one GTK window with one WebKitGTK view on the address given
// as its first argument, nothing else. Prints "load-failed: <message>" on a failed load. With a
// second argument, a button of that name stands above the view and prints "pressed" when pressed.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer) {
    std::printf("load-failed: %s: %s\n", uri, error->message);
    std::fflush(stdout);
    return FALSE;
}

void on_pressed(GtkButton*, gpointer) {
    std::printf("pressed\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc != 2 && argc != 3) || !gtk_init_check(nullptr, nullptr)) return 2;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "probe");
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
    GtkWidget* view = webkit_web_view_new();
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
    if (argc == 3) {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        GtkWidget* button = gtk_button_new_with_label(argv[2]);
        g_signal_connect(button, "clicked", G_CALLBACK(on_pressed), nullptr);
        gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(window), box);
    } else {
        gtk_container_add(GTK_CONTAINER(window), view);
    }
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
