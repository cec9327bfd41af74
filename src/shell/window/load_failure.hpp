#pragma once

// What a failed load of a window's main frame, or a dead web process, means for the window,
// decided from plain values the backend copies out of the engine's events: the error's domain
// and code (a GError's), the certificate flags of a TLS failure, the web process's termination
// reason. The codes are numbered as GIO and WebKit number them; the backend checks each against
// their headers at compile time, so this file needs neither.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/window/shell_page.hpp"

namespace shell::window {

// The error domains a failed load can carry.
enum class ErrorDomain { Resolver, Io, Tls, WebKitNetwork, WebKitPolicy, WebKitPlugin, Other };

struct EngineError {
    ErrorDomain domain = ErrorDomain::Other;
    int code = 0;
};

// The codes mapped below, as the engine numbers them.
namespace engine_code {
inline constexpr int kIoNotFound = 1;             // G_IO_ERROR_NOT_FOUND
inline constexpr int kIoCancelled = 19;           // G_IO_ERROR_CANCELLED
inline constexpr int kIoTimedOut = 24;            // G_IO_ERROR_TIMED_OUT
inline constexpr int kIoPartialInput = 34;        // G_IO_ERROR_PARTIAL_INPUT
inline constexpr int kIoHostUnreachable = 37;     // G_IO_ERROR_HOST_UNREACHABLE
inline constexpr int kIoNetworkUnreachable = 38;  // G_IO_ERROR_NETWORK_UNREACHABLE
inline constexpr int kIoConnectionRefused = 39;   // G_IO_ERROR_CONNECTION_REFUSED
inline constexpr int kIoConnectionClosed = 44;    // G_IO_ERROR_CONNECTION_CLOSED
inline constexpr int kIoNotConnected = 45;        // G_IO_ERROR_NOT_CONNECTED
inline constexpr int kTlsBadCertificate = 2;      // G_TLS_ERROR_BAD_CERTIFICATE
inline constexpr int kTlsNotTls = 3;              // G_TLS_ERROR_NOT_TLS
inline constexpr int kTlsEof = 6;                 // G_TLS_ERROR_EOF
inline constexpr int kNetworkCancelled = 302;     // WEBKIT_NETWORK_ERROR_CANCELLED
inline constexpr int kNetworkFileDoesNotExist = 303;    // WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST
inline constexpr int kPolicyInterruptedByPolicy = 102;  // ..._FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE
inline constexpr int kPluginWillHandleLoad = 204;       // WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD

// GTlsCertificateFlags
inline constexpr std::uint32_t kCertificateUnknownCa = 1u << 0;
inline constexpr std::uint32_t kCertificateBadIdentity = 1u << 1;
inline constexpr std::uint32_t kCertificateNotActivated = 1u << 2;
inline constexpr std::uint32_t kCertificateExpired = 1u << 3;
inline constexpr std::uint32_t kCertificateRevoked = 1u << 4;
inline constexpr std::uint32_t kCertificateInsecure = 1u << 5;
inline constexpr std::uint32_t kCertificateGenericError = 1u << 6;

// WebKitWebProcessTerminationReason
inline constexpr int kProcessCrashed = 0;
inline constexpr int kProcessExceededMemoryLimit = 1;
inline constexpr int kProcessTerminatedByApi = 2;
}  // namespace engine_code

struct LoadFailure {
    enum class Kind {
        Network,      // the shell's page, and retries by themselves
        Certificate,  // the shell's page, no retry
        Unavailable,  // the shell's page, no retry
        Cancelled,    // nothing: the load was stopped or handed elsewhere (a download, a new load)
    };
    Kind kind = Kind::Cancelled;
    std::string host;  // of the failing address; empty when it has none
    NetworkFailure network = NetworkFailure::ConnectionRefused;  // Network
    CertificateProblems certificate;                              // Certificate
    Unavailable unavailable = Unavailable::Other;                 // Unavailable
};

// The certificate flags of a TLS failure that the engine reported for `address` before its
// load failed.
struct TlsFailure {
    std::string address;
    std::uint32_t flags = 0;
};

// What the failed main-frame load of `failing_address` means. `tls` is the TLS failure noted
// for this load, if any. A failure of one of the shell's own pages (`shell_page`) is Cancelled:
// showing a shell page in its place could only fail the same way.
[[nodiscard]] LoadFailure classify_load_failure(std::string_view failing_address,
                                                EngineError error,
                                                const std::optional<TlsFailure>& tls,
                                                bool shell_page);

[[nodiscard]] CertificateProblems certificate_problems_of(std::uint32_t flags);

// An unknown reason counts as a crash.
[[nodiscard]] Termination termination_of(int reason);

}  // namespace shell::window
