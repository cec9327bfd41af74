#include "shell/backend/downloads.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "shell/backend/download_bar.hpp"
#include "shell/downloads/download_name.hpp"
#include "shell/downloads/download_reservation.hpp"
#include "shell/downloads/download_texts.hpp"
#include "shell/runtime/callback_guard.hpp"

namespace shell::backend {

namespace {

using downloads::DownloadFailure;

// One download, from its start to its end; kept on the WebKitDownload, which WebKit holds until
// the download has finished.
struct Tracked {
    WebKitWebView* webview = nullptr;           // where it came from (weak: see on_started)
    std::string name;                           // the name it is saved (or was to be saved) under
    std::optional<std::filesystem::path> path;  // the reserved file
    std::optional<DownloadFailure> failure;
    std::string reason;  // the engine's or the system's words for the failure
    std::unique_ptr<DownloadBar> bar;
    std::string shown;  // the bar's text, to skip redraws that change nothing
};

constexpr const char* kTrackedKey = "qel-download";

// The reservations of the downloads still running (on the main thread only). The program may end
// before they do (its window closed mid-download): the empty files are removed on its way out,
// so that nothing is left under their names.
std::set<std::filesystem::path>& running_reservations() {
    static std::set<std::filesystem::path> running;
    return running;
}

void release_running_reservations() {
    for (const auto& path : running_reservations()) downloads::release_reservation(path);
}

Tracked& tracked_of(WebKitDownload* download) {
    return *static_cast<Tracked*>(g_object_get_data(G_OBJECT(download), kTrackedKey));
}

std::filesystem::path download_folder() {
    const char* named = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (named != nullptr && *named != '\0') return named;
    return g_get_home_dir();
}

std::optional<std::uint64_t> expected_size(WebKitDownload* download) {
    WebKitURIResponse* response = webkit_download_get_response(download);
    const guint64 length =
        response == nullptr ? 0 : webkit_uri_response_get_content_length(response);
    if (length == 0) return std::nullopt;
    return length;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    runtime::guard_callback([&] {
        Tracked& tracked = tracked_of(download);
        const std::string safe =
            downloads::safe_download_name(suggested == nullptr ? "" : suggested);
        tracked.name = safe;
        auto reserved = downloads::reserve_download_path(download_folder(), safe);
        if (!reserved.ok()) {
            tracked.failure = DownloadFailure::Destination;
            tracked.reason = reserved.error().text;
            tracked.bar =
                DownloadBar::show(tracked.webview, downloads::progress_text(safe, 0, std::nullopt));
            webkit_download_cancel(download);
            return;
        }
        tracked.path = std::move(reserved).value();
        running_reservations().insert(*tracked.path);
        tracked.name = tracked.path->filename().string();
        // The reserved file is ours and empty: the engine writes over it, never over anything else.
        webkit_download_set_allow_overwrite(download, TRUE);
        GError* raw = nullptr;
        const GCharPtr uri(g_filename_to_uri(tracked.path->c_str(), nullptr, &raw));
        if (!uri) {  // a relative folder (a relative HOME): no file:// address for it
            const GErrorPtr error(raw);
            tracked.failure = DownloadFailure::Destination;
            tracked.reason = error ? error->message : "no file address";
            tracked.bar = DownloadBar::show(tracked.webview,
                                            downloads::progress_text(tracked.name, 0, std::nullopt));
            webkit_download_cancel(download);
            return;
        }
        webkit_download_set_destination(download, uri.get());
        tracked.shown = downloads::progress_text(tracked.name, 0, expected_size(download));
        tracked.bar = DownloadBar::show(tracked.webview, tracked.shown);
    });
    return TRUE;
}

void on_received_data(WebKitDownload* download, guint64, gpointer) {
    runtime::guard_callback([&] {
        Tracked& tracked = tracked_of(download);
        if (!tracked.bar) return;
        const auto expected = expected_size(download);
        const std::uint64_t received = webkit_download_get_received_data_length(download);
        std::string text = downloads::progress_text(tracked.name, received, expected);
        if (text == tracked.shown) return;
        tracked.shown = std::move(text);
        const double fraction = expected && received <= *expected
                                    ? static_cast<double>(received) / static_cast<double>(*expected)
                                    : -1.0;
        tracked.bar->progress(tracked.shown, fraction);
    });
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
    runtime::guard_callback([&] {
        Tracked& tracked = tracked_of(download);
        if (tracked.failure) return;  // qel's own reason (its cancel after a failed reservation)
        tracked.reason = error == nullptr ? "unknown error" : error->message;
        if (error != nullptr && error->domain == WEBKIT_DOWNLOAD_ERROR &&
            error->code == WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER) {
            tracked.failure = DownloadFailure::Cancelled;
        } else if (error != nullptr && error->domain == WEBKIT_DOWNLOAD_ERROR &&
                   error->code == WEBKIT_DOWNLOAD_ERROR_DESTINATION) {
            tracked.failure = DownloadFailure::Destination;
        } else {
            tracked.failure = DownloadFailure::Network;
        }
    });
}

// Emitted last, after `failed` when the download failed.
void on_finished(WebKitDownload* download, gpointer) {
    runtime::guard_callback([&] {
        Tracked& tracked = tracked_of(download);
        if (tracked.path) running_reservations().erase(*tracked.path);
        if (tracked.failure) {
            if (tracked.path) downloads::release_reservation(*tracked.path);
            const std::string file = tracked.path ? tracked.path->string() : tracked.name;
            std::fprintf(
                stderr, "%s\n",
                downloads::failure_log_line(file, *tracked.failure, tracked.reason).c_str());
            if (tracked.bar)
                tracked.bar->failed(downloads::failed_text(tracked.name, *tracked.failure));
            return;
        }
        if (tracked.bar && tracked.path) {
            tracked.bar->finished(
                downloads::finished_text(tracked.name,
                                         webkit_download_get_received_data_length(download)),
                *tracked.path);
        }
    });
}

void forget_webview(gpointer tracked, GObject*) {
    static_cast<Tracked*>(tracked)->webview = nullptr;
}

void free_tracked(gpointer data) {
    auto* tracked = static_cast<Tracked*>(data);
    if (tracked->webview != nullptr) {
        g_object_weak_unref(G_OBJECT(tracked->webview), &forget_webview, tracked);
    }
    delete tracked;
}

void on_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    runtime::guard_callback([&] {
        auto* tracked = new Tracked();
        g_object_set_data_full(G_OBJECT(download), kTrackedKey, tracked, &free_tracked);
        // The window may close while the download runs: the download goes on without a bar.
        if (WebKitWebView* webview = webkit_download_get_web_view(download)) {
            tracked->webview = webview;
            g_object_weak_ref(G_OBJECT(webview), &forget_webview, tracked);
        }
        g_signal_connect(download, "decide-destination", G_CALLBACK(&on_decide_destination),
                         nullptr);
        g_signal_connect(download, "received-data", G_CALLBACK(&on_received_data), nullptr);
        g_signal_connect(download, "failed", G_CALLBACK(&on_failed), nullptr);
        g_signal_connect(download, "finished", G_CALLBACK(&on_finished), nullptr);
    });
}

}  // namespace

void attach_downloads(WebKitWebContext* context) {
    // The set first: it is then destroyed after the handler has run.
    static const bool releases_at_exit =
        (running_reservations(), std::atexit(&release_running_reservations) == 0);
    (void)releases_at_exit;
    g_signal_connect(context, "download-started", G_CALLBACK(&on_started), nullptr);
}

}  // namespace shell::backend
