/*
 * Shows a download in its window's bar strip as a GtkInfoBar with a label and a progress bar;
 * progress, finished and failed update it. finished stores the file's path on the bar and adds the
 * two buttons, whose responses reach on_response. "Ouvrir" starts the file's default application.
 * "Afficher dans le dossier" gets the session bus and asks FileManager1 to show the file, falling
 * back to the folder's default application when the bus or the call fails. One heap Launch travels
 * through these async steps as a raw pointer; each callback takes it back into a unique_ptr and
 * either frees it or hands it on.
 */
#include "shell/backend/download_bar.hpp"

#include <cstdio>

#include "shell/backend/user_launch.hpp"
#include "shell/backend/window_bars.hpp"
#include "shell/runtime/callback_guard.hpp"

namespace shell::backend {

namespace {

// Key of the path copy on the bar. Only finished sets it, so before that the responses find no
// file.
constexpr const char* kFileKey = "qel-download-file";

// Positive ids, apart from GTK's predefined responses such as GTK_RESPONSE_CLOSE, which are
// negative.
enum Response : int { kOpen = 1, kShowInFolder = 2 };

std::string uri_of(const std::string& path) {
    const GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return uri ? uri.get() : std::string();
}

// What a launch is about, kept until its answer.
struct Launch {
    std::string file;  // the downloaded file, for the message
    std::string what;  // "the file's default application", ...
    GObjectPtr<GAppLaunchContext> context;
};

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
    runtime::guard_callback([&] {
        // Reclaims the Launch handed over by launch_default_for; it is freed on return, success or
        // not, along with its launch context.
        const std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
        GError* raw = nullptr;
        if (!g_app_info_launch_default_for_uri_finish(result, &raw)) {
            const GErrorPtr error(raw);
            std::fprintf(stderr, "download \"%s\": %s could not be started: %s\n",
                         launch->file.c_str(), launch->what.c_str(),
                         error ? error->message : "unknown error");
        }
    });
}

void launch_default_for(const std::string& uri, std::unique_ptr<Launch> launch) {
    // The context is taken before release. The Launch passed as user data keeps it alive until
    // on_launched.
    GAppLaunchContext* context = launch->context.get();
    g_app_info_launch_default_for_uri_async(uri.c_str(), context, nullptr, &on_launched,
                                            launch.release());
}

std::string folder_of(const std::string& file) {
    // The file's folder, e.g. "/tmp/a.zip" gives "/tmp".
    return std::filesystem::path(file).parent_path().string();
}

void on_shown_in_file_manager(GObject* bus, GAsyncResult* result, gpointer data) {
    runtime::guard_callback([&] {
        std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
        GError* raw = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw);
        // Any reply means the file manager took the request; its contents are not used.
        if (reply != nullptr) {
            g_variant_unref(reply);
            return;
        }
        // On failure the same Launch moves on to the folder fallback, keeping its file and
        // context.
        g_error_free(raw);
        // No file manager on the bus: the folder's own default application.
        launch->what = "the folder's default application";
        const std::string folder = uri_of(folder_of(launch->file));
        launch_default_for(folder, std::move(launch));
    });
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
    runtime::guard_callback([&] {
        std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
        GError* raw = nullptr;
        GDBusConnection* bus = g_bus_get_finish(result, &raw);
        if (bus == nullptr) {
            g_error_free(raw);
            launch->what = "the folder's default application";
            const std::string folder = uri_of(folder_of(launch->file));
            launch_default_for(folder, std::move(launch));
            return;
        }
        // Takes the reference g_bus_get_finish returned, so the connection is released when this
        // callback ends.
        const GObjectPtr<GDBusConnection> owned(bus);
        const std::string uri = uri_of(launch->file);
        const char* uris[] = {uri.c_str(), nullptr};
        // The arguments are a one-element array holding the file's URI plus an empty second
        // string. The Launch is handed on for the fallback.
        g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                               "org.freedesktop.FileManager1", "ShowItems",
                               g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                               -1, nullptr, &on_shown_in_file_manager, launch.release());
    });
}

void on_response(GtkInfoBar* bar, int response, gpointer) {
    runtime::guard_callback([&] {
        // The close button sends GTK_RESPONSE_CLOSE. Destroying the bar removes it from the strip
        // while DownloadBar keeps its own references.
        if (response == GTK_RESPONSE_CLOSE) {
            gtk_widget_destroy(GTK_WIDGET(bar));
            return;
        }
        const auto* file = static_cast<const char*>(g_object_get_data(G_OBJECT(bar), kFileKey));
        // No path yet: a response before finished does nothing.
        if (file == nullptr) return;
        auto launch = std::make_unique<Launch>(
            Launch{.file = file,
                   .what = "",
                   .context = user_launch_context(gtk_widget_get_display(GTK_WIDGET(bar)))});
        if (response == kOpen) {
            launch->what = "the file's default application";
            const std::string uri = uri_of(file);
            launch_default_for(uri, std::move(launch));
        } else if (response == kShowInFolder) {
            // For any other response nothing starts, and the Launch is freed at the end of the
            // lambda.
            g_bus_get(G_BUS_TYPE_SESSION, nullptr, &on_session_bus, launch.release());
        }
    });
}

}  // namespace

std::unique_ptr<DownloadBar> DownloadBar::show(WebKitWebView* webview, const std::string& text) {
    // No webview, or one with no strip, gives no bar at all.
    GtkBox* strip = webview == nullptr ? nullptr : bar_strip_of(webview);
    if (strip == nullptr) return nullptr;
    std::unique_ptr<DownloadBar> made(new DownloadBar());
    // Each widget is retained, so label and progress updates stay valid after the bar is
    // destroyed.
    made->bar_ = retain(GTK_INFO_BAR(gtk_info_bar_new()));
    made->label_ = retain(GTK_LABEL(gtk_label_new(text.c_str())));
    made->progress_ = retain(GTK_PROGRESS_BAR(gtk_progress_bar_new()));
    GtkInfoBar* bar = made->bar_.get();
    gtk_info_bar_set_message_type(bar, GTK_MESSAGE_INFO);
    gtk_info_bar_set_show_close_button(bar, TRUE);
    gtk_label_set_xalign(made->label_.get(), 0);
    gtk_label_set_ellipsize(made->label_.get(), PANGO_ELLIPSIZE_MIDDLE);
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(made->label_.get()), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(made->progress_.get()), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_info_bar_get_content_area(bar)), column, TRUE, TRUE, 0);
    // No user data is needed: on_response reads the file from the bar itself.
    g_signal_connect(bar, "response", G_CALLBACK(&on_response), nullptr);
    add_bar(strip, GTK_WIDGET(bar));
    return made;
}

void DownloadBar::progress(const std::string& text, double fraction) {
    gtk_label_set_text(label_.get(), text.c_str());
    // A negative fraction means the size is unknown, so each call moves the pulse one step instead
    // of setting a level.
    if (fraction < 0) {
        gtk_progress_bar_pulse(progress_.get());
    } else {
        gtk_progress_bar_set_fraction(progress_.get(), fraction);
    }
}

void DownloadBar::finished(const std::string& text, const std::filesystem::path& file) {
    gtk_label_set_text(label_.get(), text.c_str());
    gtk_widget_hide(GTK_WIDGET(progress_.get()));
    GtkInfoBar* bar = bar_.get();
    // The bar owns the path copy, which g_free releases when the bar is finalised.
    g_object_set_data_full(G_OBJECT(bar), kFileKey, g_strdup(file.c_str()), &g_free);
    // Plain labels: Alt with a letter stays the page's.
    for (const auto& [label, response] :
         {std::pair{"Ouvrir", kOpen}, std::pair{"Afficher dans le dossier", kShowInFolder}}) {
        GtkWidget* button = gtk_button_new_with_label(label);
        gtk_info_bar_add_action_widget(bar, button, response);
        gtk_widget_show(button);
    }
}

void DownloadBar::failed(const std::string& text) {
    gtk_label_set_text(label_.get(), text.c_str());
    gtk_widget_hide(GTK_WIDGET(progress_.get()));
    // The error message type is the only visual change besides the text and the hidden progress
    // bar.
    gtk_info_bar_set_message_type(bar_.get(), GTK_MESSAGE_ERROR);
}

}  // namespace shell::backend
