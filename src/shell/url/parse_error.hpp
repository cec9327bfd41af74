#pragma once

// Why a URL failed to parse: the URL Standard's validation errors that end the parser with
// failure (https://url.spec.whatwg.org/#validation-error), under the Standard's own names.

#include <string>
#include <string_view>

namespace shell::url {

enum class ParseFailure {
    InvalidBase,                  // the base text itself is not a URL
    MissingSchemeNonRelativeUrl,  // "missing-scheme-non-relative-URL"
    HostMissing,                  // "host-missing"
    PortOutOfRange,               // "port-out-of-range"
    PortInvalid,                  // "port-invalid"
    DomainToAscii,                // "domain-to-ASCII"
    DomainInvalidCodePoint,       // "domain-invalid-code-point"
    HostInvalidCodePoint,         // "host-invalid-code-point"
    Ipv4TooManyParts,             // "IPv4-too-many-parts"
    Ipv4NonNumericPart,           // "IPv4-non-numeric-part"
    Ipv4OutOfRangePart,           // "IPv4-out-of-range-part"
    Ipv6Unclosed,                 // "IPv6-unclosed"
    Ipv6InvalidCompression,       // "IPv6-invalid-compression"
    Ipv6TooManyPieces,            // "IPv6-too-many-pieces"
    Ipv6MultipleCompression,      // "IPv6-multiple-compression"
    Ipv6InvalidCodePoint,         // "IPv6-invalid-code-point"
    Ipv6TooFewPieces,             // "IPv6-too-few-pieces"
    Ipv4InIpv6TooManyPieces,      // "IPv4-in-IPv6-too-many-pieces"
    Ipv4InIpv6InvalidCodePoint,   // "IPv4-in-IPv6-invalid-code-point"
    Ipv4InIpv6OutOfRangePart,     // "IPv4-in-IPv6-out-of-range-part"
    Ipv4InIpv6TooFewParts,        // "IPv4-in-IPv6-too-few-parts"
};

// The Standard's name of the failure ("host-missing"), or "invalid-base" for InvalidBase.
[[nodiscard]] std::string_view failure_name(ParseFailure failure) noexcept;

struct ParseError {
    ParseFailure failure;

    // "invalid URL (host-missing): ..." - the input itself is left out, since an address may
    // carry credentials.
    [[nodiscard]] std::string debug_text() const;
    friend bool operator==(const ParseError&, const ParseError&) = default;
};

}  // namespace shell::url
