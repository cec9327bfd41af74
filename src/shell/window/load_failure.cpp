/*
 * Turns an engine error, plus any TLS failure noted beforehand, into a LoadFailure for the
 * recovery policy. classify_load_failure starts from Cancelled with the host filled in, then tries
 * these cases in order: a shell page or a cancellation, a certificate problem, a known network
 * reason, and finally Unavailable. The certificate and network cases apply only to http and https
 * addresses. certificate_problems_of and termination_of translate raw flag bits and reason numbers
 * into the window's own types.
 */
#include "shell/window/load_failure.hpp"

#include "shell/url/url.hpp"

namespace shell::window {

namespace {

namespace code = engine_code;

std::string host_of(std::string_view address) {
    const auto parsed = url::parse(address);
    // An address that does not parse gets an empty host, so the LoadFailure's host stays empty.
    return parsed ? parsed->hostname() : std::string();
}

bool is_web_address(std::string_view address) {
    // A case-sensitive prefix test. Any other scheme skips the certificate and network cases and
    // ends as Unavailable.
    return address.starts_with("https:") || address.starts_with("http:");
}

// The network reason of a failed load, from the error GIO or the resolver gave the engine.
std::optional<NetworkFailure> network_failure_of(EngineError error) {
    // Any resolver error counts as a name not resolved, whatever its code. Codes not listed under
    // Io or Tls give nullopt, and the caller then falls through to Unavailable.
    switch (error.domain) {
        case ErrorDomain::Resolver:
            return NetworkFailure::NameNotResolved;
        case ErrorDomain::Io:
            switch (error.code) {
                case code::kIoConnectionRefused: return NetworkFailure::ConnectionRefused;
                case code::kIoConnectionClosed:
                case code::kIoNotConnected:
                case code::kIoPartialInput:  // the connection ended before the response did
                    return NetworkFailure::ConnectionReset;
                case code::kIoTimedOut: return NetworkFailure::TimedOut;
                case code::kIoNetworkUnreachable:
                case code::kIoHostUnreachable: return NetworkFailure::Offline;
                default: return std::nullopt;
            }
        case ErrorDomain::Tls:
            // A TLS handshake the other end cut short, or answered with something else than
            // TLS: the connection broke before any certificate was judged.
            if (error.code == code::kTlsNotTls || error.code == code::kTlsEof) {
                return NetworkFailure::ConnectionReset;
            }
            // Other TLS codes have no network reason. A bad certificate on a web address is
            // already handled by the caller before this point.
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// Loads that were stopped rather than failed: another load replaced them, the policy decision
// ignored them or made them a download, a plug-in took them over. The engine shows nothing for
// these either.
bool is_cancelled(EngineError error) {
    return (error.domain == ErrorDomain::WebKitNetwork && error.code == code::kNetworkCancelled) ||
           (error.domain == ErrorDomain::WebKitPolicy &&
            error.code == code::kPolicyInterruptedByPolicy) ||
           (error.domain == ErrorDomain::WebKitPlugin && error.code == code::kPluginWillHandleLoad) ||
           (error.domain == ErrorDomain::Io && error.code == code::kIoCancelled);
}

bool is_not_found(EngineError error) {
    return (error.domain == ErrorDomain::Io && error.code == code::kIoNotFound) ||
           (error.domain == ErrorDomain::WebKitNetwork &&
            error.code == code::kNetworkFileDoesNotExist);
}

}  // namespace

LoadFailure classify_load_failure(std::string_view failing_address, EngineError error,
                                  const std::optional<TlsFailure>& tls, bool shell_page) {
    // Every return path shares this host. Fields that do not belong to the final kind keep their
    // defaults.
    LoadFailure failure{.kind = LoadFailure::Kind::Cancelled, .host = host_of(failing_address),
                        .network = {}, .certificate = {}, .unavailable = Unavailable::Other};
    // Checked first, so a noted TLS failure or a network error never turns a shell page or a
    // cancelled load into an error page.
    if (shell_page || is_cancelled(error)) return failure;
    if (is_web_address(failing_address)) {
        const bool noted = tls && tls->address == failing_address;
        if (noted || (error.domain == ErrorDomain::Tls && error.code == code::kTlsBadCertificate)) {
            failure.kind = LoadFailure::Kind::Certificate;
            failure.certificate =
                noted ? certificate_problems_of(tls->flags) : CertificateProblems{.other = true};
            return failure;
        }
        // Web addresses whose error has no network reason fall through to Unavailable below.
        if (const auto network = network_failure_of(error)) {
            failure.kind = LoadFailure::Kind::Network;
            failure.network = *network;
            return failure;
        }
    }
    // Reached by non-web addresses and by web errors that are neither certificate nor network
    // problems.
    failure.kind = LoadFailure::Kind::Unavailable;
    failure.unavailable = is_not_found(error) ? Unavailable::NotFound : Unavailable::Other;
    return failure;
}

CertificateProblems certificate_problems_of(std::uint32_t flags) {
    // One bool per bit: flags 9 (bits 0 and 3) give unknown_issuer and expired. Bits above bit 6
    // are dropped.
    return {.unknown_issuer = (flags & code::kCertificateUnknownCa) != 0,
            .bad_identity = (flags & code::kCertificateBadIdentity) != 0,
            .not_activated = (flags & code::kCertificateNotActivated) != 0,
            .expired = (flags & code::kCertificateExpired) != 0,
            .revoked = (flags & code::kCertificateRevoked) != 0,
            .insecure = (flags & code::kCertificateInsecure) != 0,
            .other = (flags & code::kCertificateGenericError) != 0};
}

Termination termination_of(int reason) {
    switch (reason) {
        case code::kProcessCrashed: return Termination::Crashed;
        case code::kProcessExceededMemoryLimit: return Termination::MemoryLimit;
        case code::kProcessTerminatedByApi: return Termination::Ended;
        // Any reason number outside the three known ones counts as a crash.
        default: return Termination::Crashed;
    }
}

}  // namespace shell::window
