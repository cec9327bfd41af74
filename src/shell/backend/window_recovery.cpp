/*
 * Keeps a window's page recoverable by turning the webview's process-termination, load-failure,
 * TLS-error and commit signals and the default network monitor's changes into calls on a
 * LoadRecovery, then carrying out each Reaction it returns through apply. Each handler converts
 * the engine's arguments (termination reason, GError, certificate flags) into the portable window
 * types and adds the current clock time. A TLS error is stored in tls_failure_ and consumed by the
 * load-failed signal that follows it, so those two signals must arrive in that order. One retry
 * timer at most is held in timer_, which is set back to 0 whenever its source is removed or fires.
 */
#include "shell/backend/window_recovery.hpp"

#include <cstdio>

#include "shell/backend/shell_page_protocol.hpp"
#include "shell/runtime/callback_guard.hpp"
#include "shell/url/url.hpp"
#include "shell/window/load_failure.hpp"
#include "shell/window/shell_page.hpp"

namespace shell::backend {

namespace {

namespace code = window::engine_code;

// The engine's numbers as the portable side knows them.
static_assert(code::kIoNotFound == G_IO_ERROR_NOT_FOUND);
static_assert(code::kIoCancelled == G_IO_ERROR_CANCELLED);
static_assert(code::kIoTimedOut == G_IO_ERROR_TIMED_OUT);
static_assert(code::kIoPartialInput == G_IO_ERROR_PARTIAL_INPUT);
static_assert(code::kIoHostUnreachable == G_IO_ERROR_HOST_UNREACHABLE);
static_assert(code::kIoNetworkUnreachable == G_IO_ERROR_NETWORK_UNREACHABLE);
static_assert(code::kIoConnectionRefused == G_IO_ERROR_CONNECTION_REFUSED);
static_assert(code::kIoConnectionClosed == G_IO_ERROR_CONNECTION_CLOSED);
static_assert(code::kIoNotConnected == G_IO_ERROR_NOT_CONNECTED);
static_assert(code::kTlsBadCertificate == G_TLS_ERROR_BAD_CERTIFICATE);
static_assert(code::kTlsNotTls == G_TLS_ERROR_NOT_TLS);
static_assert(code::kTlsEof == G_TLS_ERROR_EOF);
static_assert(code::kNetworkCancelled == WEBKIT_NETWORK_ERROR_CANCELLED);
static_assert(code::kNetworkFileDoesNotExist == WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST);
static_assert(code::kPolicyInterruptedByPolicy ==
              WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
static_assert(code::kPluginWillHandleLoad == WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD);
static_assert(code::kCertificateUnknownCa == G_TLS_CERTIFICATE_UNKNOWN_CA);
static_assert(code::kCertificateBadIdentity == G_TLS_CERTIFICATE_BAD_IDENTITY);
static_assert(code::kCertificateNotActivated == G_TLS_CERTIFICATE_NOT_ACTIVATED);
static_assert(code::kCertificateExpired == G_TLS_CERTIFICATE_EXPIRED);
static_assert(code::kCertificateRevoked == G_TLS_CERTIFICATE_REVOKED);
static_assert(code::kCertificateInsecure == G_TLS_CERTIFICATE_INSECURE);
static_assert(code::kCertificateGenericError == G_TLS_CERTIFICATE_GENERIC_ERROR);
static_assert(code::kProcessCrashed == WEBKIT_WEB_PROCESS_CRASHED);
static_assert(code::kProcessExceededMemoryLimit == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT);
static_assert(code::kProcessTerminatedByApi == WEBKIT_WEB_PROCESS_TERMINATED_BY_API);

// An address that does not parse gives an empty host, so the policy is still built for an
// unparsable page address.
std::string host_of(std::string_view address) {
    const auto parsed = url::parse(address);
    return parsed ? parsed->hostname() : std::string();
}

// A null error gives a default EngineError. The code is kept as given for any domain, and only the
// domain is mapped; a domain outside the six listed stays Other.
window::EngineError engine_error_of(const GError* error) {
    if (error == nullptr) return {};
    window::ErrorDomain domain = window::ErrorDomain::Other;
    if (error->domain == G_RESOLVER_ERROR) {
        domain = window::ErrorDomain::Resolver;
    } else if (error->domain == G_IO_ERROR) {
        domain = window::ErrorDomain::Io;
    } else if (error->domain == G_TLS_ERROR) {
        domain = window::ErrorDomain::Tls;
    } else if (error->domain == WEBKIT_NETWORK_ERROR) {
        domain = window::ErrorDomain::WebKitNetwork;
    } else if (error->domain == WEBKIT_POLICY_ERROR) {
        domain = window::ErrorDomain::WebKitPolicy;
    } else if (error->domain == WEBKIT_PLUGIN_ERROR) {
        domain = window::ErrorDomain::WebKitPlugin;
    }
    return {.domain = domain, .code = error->code};
}

}  // namespace

// policy_ reads page_address_, not the parameter, because the parameter has already been moved
// from; this depends on page_address_ being declared before policy_ in the class.
WindowRecovery::WindowRecovery(WebKitWebView* webview, std::string window_label,
                               std::string page_address)
    : webview_(webview),
      page_address_(std::move(page_address)),
      policy_(std::move(window_label), host_of(page_address_)) {
    // Every signal gets this object's address as its data, so the object must stay where it is
    // until the destructor disconnects these ids.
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

// The timer is removed first so on_timer cannot fire on a destroyed object; disconnecting uses
// webview_, which the constructor requires to be still alive.
WindowRecovery::~WindowRecovery() {
    remove_timer();
    for (const gulong handler : webview_handlers_) g_signal_handler_disconnect(webview_, handler);
    g_signal_handler_disconnect(monitor_, monitor_handler_);
}

// Setting timer_ to 0 afterwards makes a second call do nothing; on_timer clears timer_ itself, so
// an already finished source is never removed here.
void WindowRecovery::remove_timer() {
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
}

// Steps run in a fixed order: log, timer, then pages. Any Timer other than Keep drops the pending
// timer, so Arm replaces it and at most one retry is pending. A reaction that both shows the shell
// page and loads the window's page issues the two loads in that order.
void WindowRecovery::apply(const window::Reaction& reaction) {
    if (reaction.log_line) std::fprintf(stderr, "%s\n", reaction.log_line->c_str());
    if (reaction.timer != window::Reaction::Timer::Keep) remove_timer();
    if (reaction.timer == window::Reaction::Timer::Arm) {
        timer_ = g_timeout_add(static_cast<guint>(reaction.delay.count()), &on_timer, this);
    }
    if (reaction.show) {
        // The rendered page is handed to the webview before the load of kShellPageAddress that
        // serves it; page_address_ is passed so the page can refer to the window's page.
        set_shell_page(webview_, window::render_shell_page(*reaction.show, page_address_));
        webkit_web_view_load_uri(webview_, kShellPageAddress);
    }
    if (reaction.load_page) webkit_web_view_load_uri(webview_, page_address_.c_str());
}

void WindowRecovery::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                   gpointer self) {
    runtime::guard_callback([&] {
        auto* recovery = static_cast<WindowRecovery*>(self);
        // The engine's reason goes over as a plain int; the static_asserts above pin the engine's
        // numbers to the portable codes this relies on.
        recovery->apply(recovery->policy_.terminated(
            window::termination_of(static_cast<int>(reason)), window::Clock::now()));
    });
}

gboolean WindowRecovery::on_tls_errors(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                       GTlsCertificateFlags errors, gpointer self) {
    runtime::guard_callback([&] {
        // Noted for the load-failed that follows, which decides what to show. No exception is
        // ever added for the certificate.
        static_cast<WindowRecovery*>(self)->tls_failure_ = window::TlsFailure{
            .address = uri == nullptr ? "" : uri, .flags = static_cast<std::uint32_t>(errors)};
    });
    // FALSE leaves the signal unhandled, so WebKit goes on to emit load-failed, which reads the
    // failure noted above.
    return FALSE;
}

// Every failed load of the main frame is handled here, so the engine's own error page (which
// writes the error's text into the failing address's document) is never shown: the shell's page
// for what it can name, nothing for a load that was stopped.
gboolean WindowRecovery::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                        gpointer self) {
    runtime::guard_callback([&] {
        auto* recovery = static_cast<WindowRecovery*>(self);
        const std::string failing = uri == nullptr ? "" : uri;
        // The noted TLS failure is taken on every load failure and then reset, because a
        // moved-from optional stays engaged; without the reset it would attach to a later,
        // unrelated failure.
        auto tls = std::move(recovery->tls_failure_);
        recovery->tls_failure_.reset();
        // Whether the failing address is the shell page itself is passed along, so a failure of
        // the shell's page can be told apart from one of the window's page.
        const auto failure = window::classify_load_failure(failing, engine_error_of(error), tls,
                                                           is_shell_page(failing));
        recovery->apply(recovery->policy_.load_failed(failure, window::Clock::now()));
    });
    return TRUE;
}

void WindowRecovery::on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer self) {
    // Only the committed stage counts; the other load events return before any guarded work.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    runtime::guard_callback([&] {
        const gchar* uri = webkit_web_view_get_uri(webview);
        // A commit of the shell's own page is not a return of the window's page, so it is not
        // reported; a null uri counts as a web page.
        if (uri != nullptr && is_shell_page(uri)) return;
        auto* recovery = static_cast<WindowRecovery*>(self);
        recovery->apply(recovery->policy_.web_page_committed());
    });
}

void WindowRecovery::on_network_changed(GNetworkMonitor*, gboolean available, gpointer self) {
    runtime::guard_callback([&] {
        auto* recovery = static_cast<WindowRecovery*>(self);
        // A gboolean may be any nonzero value for true, hence the comparison with FALSE.
        recovery->apply(recovery->policy_.network_changed(available != FALSE, window::Clock::now()));
    });
}

gboolean WindowRecovery::on_timer(gpointer self) {
    auto* recovery = static_cast<WindowRecovery*>(self);
    // Cleared before apply because returning G_SOURCE_REMOVE ends this source; if apply arms a new
    // timer, its id is stored after this and not wiped.
    recovery->timer_ = 0;
    runtime::guard_callback(
        [&] { recovery->apply(recovery->policy_.retry_due(window::Clock::now())); });
    return G_SOURCE_REMOVE;
}

}  // namespace shell::backend
