#pragma once

// Brings a window's page back by itself: translates the webview's engine events (its web
// process ended, a main-frame load failed, a page was committed) and the system network
// monitor's changes into events of the window's LoadRecovery, and carries out its reactions:
// one line on standard error, one of the shell's own pages, a load of the window's page, the
// retry timer. Everything it connects and the timer are released with it.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/window/load_failure.hpp"
#include "shell/window/load_recovery.hpp"

namespace shell::backend {

class WindowRecovery {
public:
    // `webview` must outlive this object; `page_address` is the window's page.
    WindowRecovery(WebKitWebView* webview, std::string window_label, std::string page_address);
    ~WindowRecovery();
    WindowRecovery(const WindowRecovery&) = delete;
    WindowRecovery& operator=(const WindowRecovery&) = delete;

private:
    static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                   gpointer self);
    static gboolean on_tls_errors(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                  GTlsCertificateFlags errors, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self);
    static gboolean on_timer(gpointer self);

    void apply(const window::Reaction& reaction);
    void remove_timer();

    WebKitWebView* webview_;
    std::string page_address_;
    window::LoadRecovery policy_;
    // The certificate problems of the last TLS failure, until its load-failed comes.
    std::optional<window::TlsFailure> tls_failure_;
    std::vector<gulong> webview_handlers_;
    GNetworkMonitor* monitor_ = nullptr;  // the process's default monitor, which never goes away
    gulong monitor_handler_ = 0;
    guint timer_ = 0;
};

}  // namespace shell::backend
