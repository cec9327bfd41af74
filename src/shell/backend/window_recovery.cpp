#include "shell/backend/window_recovery.hpp"

#include <cstdio>

#include "shell/backend/shell_page_protocol.hpp"
#include "shell/url/url.hpp"
#include "shell/window/shell_page.hpp"

namespace shell::backend {

namespace {

using window::LoadFailure;
using window::NetworkFailure;

std::string host_of(std::string_view address) {
    const auto parsed = url::parse(address);
    return parsed ? parsed->hostname() : std::string();
}

// The network reason of a failed load, from the error GIO or the resolver gave the engine.
std::optional<NetworkFailure> network_failure_of(const GError* error) {
    if (error->domain == G_RESOLVER_ERROR) return NetworkFailure::NameNotResolved;
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
            case G_IO_ERROR_CONNECTION_REFUSED: return NetworkFailure::ConnectionRefused;
            case G_IO_ERROR_CONNECTION_CLOSED:
            case G_IO_ERROR_NOT_CONNECTED:
            case G_IO_ERROR_PARTIAL_INPUT:  // the connection ended before the response did
                return NetworkFailure::ConnectionReset;
            case G_IO_ERROR_TIMED_OUT: return NetworkFailure::TimedOut;
            case G_IO_ERROR_NETWORK_UNREACHABLE:
            case G_IO_ERROR_HOST_UNREACHABLE: return NetworkFailure::Offline;
            default: return std::nullopt;
        }
    }
    // A TLS handshake the other end cut short, or answered with something else than TLS: the
    // connection broke before any certificate was judged.
    if (g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_NOT_TLS) ||
        g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_EOF)) {
        return NetworkFailure::ConnectionReset;
    }
    return std::nullopt;
}

window::CertificateProblems problems_of(GTlsCertificateFlags flags) {
    return {.unknown_issuer = (flags & G_TLS_CERTIFICATE_UNKNOWN_CA) != 0,
            .bad_identity = (flags & G_TLS_CERTIFICATE_BAD_IDENTITY) != 0,
            .not_activated = (flags & G_TLS_CERTIFICATE_NOT_ACTIVATED) != 0,
            .expired = (flags & G_TLS_CERTIFICATE_EXPIRED) != 0,
            .revoked = (flags & G_TLS_CERTIFICATE_REVOKED) != 0,
            .insecure = (flags & G_TLS_CERTIFICATE_INSECURE) != 0,
            .other = (flags & G_TLS_CERTIFICATE_GENERIC_ERROR) != 0};
}

window::Termination termination_of(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED: return window::Termination::Crashed;
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return window::Termination::MemoryLimit;
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return window::Termination::Ended;
    }
    return window::Termination::Crashed;
}

bool is_web_address(std::string_view uri) {
    return uri.starts_with("https:") || uri.starts_with("http:");
}

}  // namespace

WindowRecovery::WindowRecovery(WebKitWebView* webview, std::string window_label,
                               std::string page_address)
    : webview_(webview),
      page_address_(std::move(page_address)),
      policy_(std::move(window_label), host_of(page_address_)) {
    webview_handlers_ = {
        g_signal_connect(webview, "web-process-terminated", G_CALLBACK(&on_terminated), this),
        g_signal_connect(webview, "load-failed", G_CALLBACK(&on_load_failed), this),
        g_signal_connect(webview, "load-failed-with-tls-errors", G_CALLBACK(&on_tls_errors), this),
        g_signal_connect(webview, "load-changed", G_CALLBACK(&on_load_changed), this),
    };
    monitor_ = g_network_monitor_get_default();
    monitor_handler_ = g_signal_connect(monitor_, "network-changed",
                                        G_CALLBACK(&on_network_changed), this);
}

WindowRecovery::~WindowRecovery() {
    remove_timer();
    for (const gulong handler : webview_handlers_) g_signal_handler_disconnect(webview_, handler);
    g_signal_handler_disconnect(monitor_, monitor_handler_);
}

void WindowRecovery::remove_timer() {
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
}

void WindowRecovery::apply(const window::Reaction& reaction) {
    if (reaction.log_line) std::fprintf(stderr, "%s\n", reaction.log_line->c_str());
    if (reaction.timer != window::Reaction::Timer::Keep) remove_timer();
    if (reaction.timer == window::Reaction::Timer::Arm) {
        timer_ = g_timeout_add(static_cast<guint>(reaction.delay.count()), &on_timer, this);
    }
    if (reaction.show) {
        set_shell_page(webview_, window::render_shell_page(*reaction.show, page_address_));
        webkit_web_view_load_uri(webview_, kShellPageAddress);
    }
    if (reaction.load_page) webkit_web_view_load_uri(webview_, page_address_.c_str());
}

void WindowRecovery::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                   gpointer self) {
    try {
        auto* recovery = static_cast<WindowRecovery*>(self);
        recovery->apply(recovery->policy_.terminated(termination_of(reason), window::Clock::now()));
    } catch (...) {
        // Nothing unwinds into WebKit; the window stays as it is.
    }
}

gboolean WindowRecovery::on_tls_errors(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                       GTlsCertificateFlags errors, gpointer self) {
    try {
        // Noted for the load-failed that follows, which decides what to show. No exception is
        // ever added for the certificate.
        static_cast<WindowRecovery*>(self)->tls_failure_.emplace(uri, errors);
    } catch (...) {
    }
    return FALSE;
}

gboolean WindowRecovery::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                        gpointer self) {
    try {
        auto* recovery = static_cast<WindowRecovery*>(self);
        const std::string failing = uri == nullptr ? "" : uri;
        auto tls = std::move(recovery->tls_failure_);
        recovery->tls_failure_.reset();
        if (!is_web_address(failing)) return FALSE;
        LoadFailure failure{.kind = LoadFailure::Kind::NotNetwork, .host = host_of(failing),
                            .network = {}, .certificate = {}};
        const bool certificate = (tls && tls->first == failing) ||
                                 g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE);
        if (certificate) {
            failure.kind = LoadFailure::Kind::Certificate;
            failure.certificate = tls && tls->first == failing
                                      ? problems_of(tls->second)
                                      : window::CertificateProblems{.other = true};
        } else if (const auto network = network_failure_of(error)) {
            failure.kind = LoadFailure::Kind::Network;
            failure.network = *network;
        } else {
            return FALSE;  // not the network's doing: the engine's own handling stands
        }
        recovery->apply(recovery->policy_.load_failed(failure, window::Clock::now()));
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

void WindowRecovery::on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    try {
        const gchar* uri = webkit_web_view_get_uri(webview);
        if (uri != nullptr && is_shell_page(uri)) return;
        auto* recovery = static_cast<WindowRecovery*>(self);
        recovery->apply(recovery->policy_.web_page_committed());
    } catch (...) {
    }
}

void WindowRecovery::on_network_changed(GNetworkMonitor*, gboolean available, gpointer self) {
    try {
        auto* recovery = static_cast<WindowRecovery*>(self);
        recovery->apply(recovery->policy_.network_changed(available != FALSE, window::Clock::now()));
    } catch (...) {
    }
}

gboolean WindowRecovery::on_timer(gpointer self) {
    auto* recovery = static_cast<WindowRecovery*>(self);
    recovery->timer_ = 0;
    try {
        recovery->apply(recovery->policy_.retry_due(window::Clock::now()));
    } catch (...) {
    }
    return G_SOURCE_REMOVE;
}

}  // namespace shell::backend
