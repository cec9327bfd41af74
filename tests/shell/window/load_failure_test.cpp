/*
 * Checks classify_load_failure, which turns an engine error met while loading an address into a
 * LoadFailure kind, with the host and a detail reason. It also checks two helpers:
 * certificate_problems_of, which reads certificate flag bits, and termination_of, which reads
 * process termination codes. One table covers every named error code in each domain, plus one
 * unnamed code per domain to show its default. A second test shows how a TLS failure noted for the
 * address, the address itself and the final flag override what the error alone would give. The
 * last two tests cover each certificate flag and each termination code.
 */
#include "shell/window/load_failure.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace shell::window {
namespace {

namespace code = engine_code;
using Kind = LoadFailure::Kind;

// The address every table row fails on. Its host is what each classified failure must report.
constexpr const char* kApp = "https://norvela.com/app";

// Every code the mapping names, with what it means for a load of the window's page; and the
// codes it does not name, which fall to their domain's default.
TEST(LoadFailure, EveryErrorCodeTable) {
    // `network` and `unavailable` are compared only when a row sets them. Rows of kind Cancelled
    // or Certificate therefore leave both empty and check nothing beyond the kind and host.
    struct Row {
        ErrorDomain domain;
        int code;
        Kind kind;
        std::optional<NetworkFailure> network = std::nullopt;
        std::optional<Unavailable> unavailable = std::nullopt;
    };
    // Resolver codes 0, 1 and 2 all give NameNotResolved. Codes no rule names fall to
    // Unavailable::Other, as Io 0, Tls 4, 301, 101 and 200 show. In the Other domain, even codes
    // that mean something in the Io or network domains give Unavailable::Other, so the mapping
    // keys on domain and code together.
    const std::vector<Row> rows = {
        {ErrorDomain::Resolver, 0, Kind::Network, NetworkFailure::NameNotResolved},
        {ErrorDomain::Resolver, 1, Kind::Network, NetworkFailure::NameNotResolved},
        {ErrorDomain::Resolver, 2, Kind::Network, NetworkFailure::NameNotResolved},
        {ErrorDomain::Io, code::kIoConnectionRefused, Kind::Network, NetworkFailure::ConnectionRefused},
        {ErrorDomain::Io, code::kIoConnectionClosed, Kind::Network, NetworkFailure::ConnectionReset},
        {ErrorDomain::Io, code::kIoNotConnected, Kind::Network, NetworkFailure::ConnectionReset},
        {ErrorDomain::Io, code::kIoPartialInput, Kind::Network, NetworkFailure::ConnectionReset},
        {ErrorDomain::Io, code::kIoTimedOut, Kind::Network, NetworkFailure::TimedOut},
        {ErrorDomain::Io, code::kIoNetworkUnreachable, Kind::Network, NetworkFailure::Offline},
        {ErrorDomain::Io, code::kIoHostUnreachable, Kind::Network, NetworkFailure::Offline},
        {ErrorDomain::Io, code::kIoNotFound, Kind::Unavailable, std::nullopt, Unavailable::NotFound},
        {ErrorDomain::Io, code::kIoCancelled, Kind::Cancelled},
        {ErrorDomain::Io, 0, Kind::Unavailable, std::nullopt, Unavailable::Other},
        {ErrorDomain::Tls, code::kTlsNotTls, Kind::Network, NetworkFailure::ConnectionReset},
        {ErrorDomain::Tls, code::kTlsEof, Kind::Network, NetworkFailure::ConnectionReset},
        {ErrorDomain::Tls, code::kTlsBadCertificate, Kind::Certificate},
        {ErrorDomain::Tls, 4, Kind::Unavailable, std::nullopt, Unavailable::Other},
        {ErrorDomain::WebKitNetwork, code::kNetworkCancelled, Kind::Cancelled},
        {ErrorDomain::WebKitNetwork, code::kNetworkFileDoesNotExist, Kind::Unavailable, std::nullopt,
         Unavailable::NotFound},
        {ErrorDomain::WebKitNetwork, 301, Kind::Unavailable, std::nullopt, Unavailable::Other},
        {ErrorDomain::WebKitPolicy, code::kPolicyInterruptedByPolicy, Kind::Cancelled},
        {ErrorDomain::WebKitPolicy, 101, Kind::Unavailable, std::nullopt, Unavailable::Other},
        {ErrorDomain::WebKitPlugin, code::kPluginWillHandleLoad, Kind::Cancelled},
        {ErrorDomain::WebKitPlugin, 200, Kind::Unavailable, std::nullopt, Unavailable::Other},
        {ErrorDomain::Other, code::kNetworkCancelled, Kind::Unavailable, std::nullopt, Unavailable::Other},
        {ErrorDomain::Other, code::kIoConnectionRefused, Kind::Unavailable, std::nullopt,
         Unavailable::Other},
    };
    for (const Row& row : rows) {
        // The trace prints domain and code as numbers, so each failing check in this iteration
        // says which row produced it.
        SCOPED_TRACE("domain " + std::to_string(static_cast<int>(row.domain)) + " code " +
                     std::to_string(row.code));
        // No noted TLS failure is passed and the last argument is false, so only the error itself
        // decides the outcome of each row.
        const LoadFailure got = classify_load_failure(
            kApp, EngineError{.domain = row.domain, .code = row.code}, std::nullopt, false);
        EXPECT_EQ(got.kind, row.kind);
        // Every row expects the host taken from kApp, whatever the kind.
        EXPECT_EQ(got.host, "norvela.com");
        if (row.network) {
            EXPECT_EQ(got.network, *row.network);
        }
        if (row.unavailable) {
            EXPECT_EQ(got.unavailable, *row.unavailable);
        }
        // With no noted TLS failure there are no flags to read, so a certificate error from the
        // table reports only the `other` problem.
        if (row.kind == Kind::Certificate) {
            EXPECT_EQ(got.certificate, CertificateProblems{.other = true});
        }
    }
}

// Where the failing address and the noted TLS failure change the outcome.
TEST(LoadFailure, AddressAndNotedCertificate) {
    const EngineError refused{.domain = ErrorDomain::Io, .code = code::kIoConnectionRefused};
    const EngineError cancelled{.domain = ErrorDomain::WebKitNetwork, .code = code::kNetworkCancelled};
    const EngineError not_found{.domain = ErrorDomain::Io, .code = code::kIoNotFound};
    // A TLS failure noted for kApp with the expired flag. It decides the outcome only when the
    // failing address is kApp, as the next two calls show.
    const TlsFailure noted{.address = kApp, .flags = code::kCertificateExpired};

    // A TLS failure noted for this address is a certificate failure whatever the error says.
    auto got = classify_load_failure(kApp, refused, noted, false);
    EXPECT_EQ(got.kind, Kind::Certificate);
    // The problems come from the noted flags, here only `expired`, not from the refused-connection
    // error.
    EXPECT_EQ(got.certificate, CertificateProblems{.expired = true});
    // One noted for another address plays no part.
    got = classify_load_failure("https://norvela.com/other", refused, noted, false);
    EXPECT_EQ(got.kind, Kind::Network);
    EXPECT_EQ(got.host, "norvela.com");
    // An address off the web is never retried as the network's doing: the shell's page says it
    // cannot be shown; the local protocol's not-found is named as such.
    got = classify_load_failure("qel://localhost/<b>x</b>", not_found, std::nullopt, false);
    EXPECT_EQ(got.kind, Kind::Unavailable);
    EXPECT_EQ(got.unavailable, Unavailable::NotFound);
    EXPECT_EQ(classify_load_failure("qel:x", refused, std::nullopt, false).kind, Kind::Unavailable);
    // An empty address behaves like one off the web. A connection refusal is not classified as a
    // network failure but as Unavailable.
    EXPECT_EQ(classify_load_failure("", refused, std::nullopt, false).kind, Kind::Unavailable);
    // A cancelled load shows nothing, wherever it went.
    EXPECT_EQ(classify_load_failure("qel://localhost/", cancelled, std::nullopt, false).kind,
              Kind::Cancelled);
    // The shell's own page failing shows nothing in its place, whatever the reason.
    EXPECT_EQ(classify_load_failure("qel-shell://page/", not_found, std::nullopt, true).kind,
              Kind::Cancelled);
}

// Each flag bit sets its own field, and combined bits set each of their fields. The last row fills
// all seven fields positionally, so it relies on the declaration order of CertificateProblems.
TEST(LoadFailure, EveryCertificateFlag) {
    struct Row {
        std::uint32_t flags;
        CertificateProblems problems;
    };
    const Row rows[] = {
        {0, {}},
        {code::kCertificateUnknownCa, {.unknown_issuer = true}},
        {code::kCertificateBadIdentity, {.bad_identity = true}},
        {code::kCertificateNotActivated, {.not_activated = true}},
        {code::kCertificateExpired, {.expired = true}},
        {code::kCertificateRevoked, {.revoked = true}},
        {code::kCertificateInsecure, {.insecure = true}},
        {code::kCertificateGenericError, {.other = true}},
        {code::kCertificateUnknownCa | code::kCertificateExpired,
         {.unknown_issuer = true, .expired = true}},
        {0x7f, {true, true, true, true, true, true, true}},
    };
    for (const Row& row : rows) {
        // The trace records the flags of the row under test.
        SCOPED_TRACE(row.flags);
        EXPECT_EQ(certificate_problems_of(row.flags), row.problems);
    }
}

// The three named reasons map to their own Termination. An unnamed code, 17 here, falls to
// Crashed.
TEST(LoadFailure, EveryTerminationReason) {
    EXPECT_EQ(termination_of(code::kProcessCrashed), Termination::Crashed);
    EXPECT_EQ(termination_of(code::kProcessExceededMemoryLimit), Termination::MemoryLimit);
    EXPECT_EQ(termination_of(code::kProcessTerminatedByApi), Termination::Ended);
    EXPECT_EQ(termination_of(17), Termination::Crashed);
}

}  // namespace
}  // namespace shell::window
