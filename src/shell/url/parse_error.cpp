/*
 * Turns each ParseFailure into the Standard's validation-error name and a short English meaning.
 * Both come from one switch, so failure_name and ParseError::debug_text cannot disagree. Every
 * returned view points at a string literal, so callers need not keep an owner alive. debug_text
 * joins the name and the meaning and adds nothing from the URL being parsed.
 */
#include "shell/url/parse_error.hpp"

namespace shell::url {

namespace {

// The pair returned by describe. Both views refer to string literals with static storage.
struct Description {
    std::string_view name;
    std::string_view meaning;
};

// Has one case for each enumerator of ParseFailure, and each case returns the hyphenated name the
// Standard uses next to a plain sentence.
Description describe(ParseFailure failure) noexcept {
    switch (failure) {
        case ParseFailure::InvalidBase:
            return {"invalid-base", "the base address is not a valid URL"};
        case ParseFailure::MissingSchemeNonRelativeUrl:
            return {"missing-scheme-non-relative-URL",
                    "the input has no scheme and no base it could be relative to"};
        case ParseFailure::HostMissing:
            return {"host-missing", "the URL needs a host and has none"};
        case ParseFailure::PortOutOfRange:
            return {"port-out-of-range", "the port is greater than 65535"};
        case ParseFailure::PortInvalid:
            return {"port-invalid", "the port is not a number"};
        case ParseFailure::DomainToAscii:
            return {"domain-to-ASCII", "the host is not a valid internationalised domain name"};
        case ParseFailure::DomainInvalidCodePoint:
            return {"domain-invalid-code-point", "the host contains a forbidden code point"};
        case ParseFailure::HostInvalidCodePoint:
            return {"host-invalid-code-point", "the opaque host contains a forbidden code point"};
        case ParseFailure::Ipv4TooManyParts:
            return {"IPv4-too-many-parts", "the IPv4 address has more than four parts"};
        case ParseFailure::Ipv4NonNumericPart:
            return {"IPv4-non-numeric-part", "a part of the IPv4 address is not a number"};
        case ParseFailure::Ipv4OutOfRangePart:
            return {"IPv4-out-of-range-part", "a part of the IPv4 address is too large"};
        case ParseFailure::Ipv6Unclosed:
            return {"IPv6-unclosed", "the IPv6 address has no closing bracket"};
        case ParseFailure::Ipv6InvalidCompression:
            return {"IPv6-invalid-compression", "the IPv6 address starts with a lone colon"};
        case ParseFailure::Ipv6TooManyPieces:
            return {"IPv6-too-many-pieces", "the IPv6 address has more than eight pieces"};
        case ParseFailure::Ipv6MultipleCompression:
            return {"IPv6-multiple-compression", "the IPv6 address has more than one \"::\""};
        case ParseFailure::Ipv6InvalidCodePoint:
            return {"IPv6-invalid-code-point", "the IPv6 address has an invalid code point"};
        case ParseFailure::Ipv6TooFewPieces:
            return {"IPv6-too-few-pieces", "the IPv6 address has fewer than eight pieces"};
        case ParseFailure::Ipv4InIpv6TooManyPieces:
            return {"IPv4-in-IPv6-too-many-pieces",
                    "the IPv6 address has too many pieces before its IPv4 part"};
        case ParseFailure::Ipv4InIpv6InvalidCodePoint:
            return {"IPv4-in-IPv6-invalid-code-point",
                    "the IPv4 part of the IPv6 address is malformed"};
        case ParseFailure::Ipv4InIpv6OutOfRangePart:
            return {"IPv4-in-IPv6-out-of-range-part",
                    "a part of the IPv4 part of the IPv6 address is greater than 255"};
        case ParseFailure::Ipv4InIpv6TooFewParts:
            return {"IPv4-in-IPv6-too-few-parts",
                    "the IPv4 part of the IPv6 address has fewer than four parts"};
    }
    // Reached only for a value outside the listed enumerators, such as one produced by a cast, so
    // callers still get text.
    return {"unknown", "unknown failure"};
}

}  // namespace

// InvalidBase maps to "invalid-base", which stands in for the Standard's own names used by every
// other enumerator.
std::string_view failure_name(ParseFailure failure) noexcept { return describe(failure).name; }

// For HostMissing the result is "invalid URL (host-missing): the URL needs a host and has none".
std::string ParseError::debug_text() const {
    const Description d = describe(failure);
    std::string text = "invalid URL (";
    text += d.name;
    text += "): ";
    text += d.meaning;
    return text;
}

}  // namespace shell::url
