#pragma once

// A URL as the WHATWG URL Standard defines it (https://url.spec.whatwg.org/), with the Standard's
// basic URL parser behind `parse`. Every address the shell reasons about (the frontend address, a
// window's page address, the address of a page that calls the host) goes through it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/support/result.hpp"
#include "shell/url/parse_error.hpp"

namespace shell::url {

// An origin as a tuple (https://url.spec.whatwg.org/#concept-url-origin). An opaque origin is
// equal to nothing, itself included, as the Standard's "same origin" says for distinct opaque
// origins; the shell never needs the identity of an opaque origin.
struct Origin {
    std::string scheme;             // empty for an opaque origin
    std::string host;               // serialised host
    std::optional<std::uint16_t> port;  // absent for the scheme's default port
    bool opaque = true;

    [[nodiscard]] std::string serialize() const;  // "null" for an opaque origin
    friend bool operator==(const Origin& a, const Origin& b) noexcept;
};

class Url;

// Parses `input` against an optional `base`. Absent means failure.
//
// `input` may be any bytes. The Standard parses a string of Unicode scalar values; bytes are
// read as UTF-8 the way a browser decodes them, each ill-formed sequence standing for one U+FFFD
// (which then ends up percent-encoded, or fails a host). Embedded NULs are ordinary C0 controls.
// Parsing takes time linear in the input, save the Punycode of an internationalised label, which
// ICU bounds (see idna.cpp).
[[nodiscard]] std::optional<Url> parse(std::string_view input, const Url* base = nullptr);
// `base` is parsed first, with no base of its own; if it fails, so does the whole parse.
[[nodiscard]] std::optional<Url> parse(std::string_view input, std::string_view base);

// As parse(), saying which of the Standard's failures ended the parse.
[[nodiscard]] Result<Url, ParseError> parse_or_error(std::string_view input, const Url* base = nullptr);
[[nodiscard]] Result<Url, ParseError> parse_or_error(std::string_view input, std::string_view base);

class Url {
public:
    // The Standard's API components (https://url.spec.whatwg.org/#api).
    [[nodiscard]] std::string href() const;
    [[nodiscard]] std::string origin() const;  // serialised; "null" when opaque
    [[nodiscard]] std::string protocol() const;  // scheme + ":"
    [[nodiscard]] const std::string& username() const { return username_; }
    [[nodiscard]] const std::string& password() const { return password_; }
    [[nodiscard]] std::string host() const;      // hostname[:port]
    [[nodiscard]] std::string hostname() const;
    [[nodiscard]] std::string port() const;      // "" when absent
    [[nodiscard]] std::string pathname() const;
    [[nodiscard]] std::string search() const;    // "" or "?" + query
    [[nodiscard]] std::string hash() const;      // "" or "#" + fragment

    // Internal components.
    [[nodiscard]] const std::string& scheme() const { return scheme_; }
    [[nodiscard]] const std::optional<std::string>& serialized_host() const { return host_; }
    [[nodiscard]] std::optional<std::uint16_t> port_number() const { return port_; }
    [[nodiscard]] const std::optional<std::string>& query() const { return query_; }
    [[nodiscard]] const std::optional<std::string>& fragment() const { return fragment_; }
    [[nodiscard]] bool is_special() const;
    [[nodiscard]] bool has_opaque_path() const { return opaque_path_.has_value(); }

    [[nodiscard]] Origin origin_tuple() const;

    friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

private:
    friend class Parser;
    std::string scheme_;
    std::string username_;
    std::string password_;
    std::optional<std::string> host_;
    std::optional<std::uint16_t> port_;
    std::optional<std::string> opaque_path_;  // set when the path is opaque
    // Otherwise the path as its serialisation: "/" before each segment, so "" is no segment,
    // "/" one empty segment and "/a/" the segments "a" and "".
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

}  // namespace shell::url
