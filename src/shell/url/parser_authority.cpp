// The authority states of the basic URL parser: userinfo, host and port.

#include <cstdint>

#include "shell/url/host.hpp"
#include "shell/url/parser.hpp"
#include "shell/url/percent_encoding.hpp"
#include "shell/url/scheme.hpp"

namespace shell::url {

// authority() gathers bytes in buffer_ until an "@" or the end of the authority. At each "@" the
// buffer is split at its first ":" into username and password, each byte encoded with the userinfo
// set. at_sign_seen_ and password_token_seen_ last across several "@", so a later chunk goes on in
// whichever component the earlier one ended in. For example, "a:b@c@h" gives username "a" and
// password "b", and then at the second "@" the password becomes "b%40c".
bool Parser::authority(int c) {
    if (c == '@') {
        // Everything up to the last "@" is userinfo; an earlier "@" belongs to it, encoded.
        std::string& first_target = password_token_seen_ ? url_.password_ : url_.username_;
        if (at_sign_seen_) first_target += "%40";
        at_sign_seen_ = true;
        for (char b : buffer_) {
            if (b == ':' && !password_token_seen_) {
                password_token_seen_ = true;
                continue;
            }
            detail::append_percent_encoded(password_token_seen_ ? url_.password_ : url_.username_, b,
                                           detail::EncodeSet::Userinfo);
        }
        buffer_.clear();
        return true;
    }
    if (ends_part(c)) {
        if (at_sign_seen_ && buffer_.empty()) return fail(ParseFailure::HostMissing);
        // Read the text since the last "@" again, as the host.
        pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
        buffer_.clear();
        state_ = State::Host;
        return true;
    }
    buffer_.push_back(static_cast<char>(c));
    return true;
}

// host() gathers bytes up to ":" or the end of the authority. inside_brackets_ stops the colons of
// a bracketed IPv6 literal from being taken as the port separator. Non-special schemes have their
// buffer parsed as an opaque host.
bool Parser::host(int c) {
    const detail::OpaqueHost opaque = special_ ? detail::OpaqueHost::No : detail::OpaqueHost::Yes;
    if (c == ':' && !inside_brackets_) {
        if (buffer_.empty()) return fail(ParseFailure::HostMissing);
        auto parsed = detail::parse_host(buffer_, opaque);
        if (!parsed) return fail(parsed.error());
        url_.host_ = std::move(parsed.value());
        buffer_.clear();
        state_ = State::Port;
        return true;
    }
    if (ends_part(c)) {
        // Steps back so that the ending character is read again by PathStart.
        --pointer_;
        // Only special URLs reject an empty host here; a non-special URL passes the empty buffer
        // to parse_host.
        if (special_ && buffer_.empty()) return fail(ParseFailure::HostMissing);
        auto parsed = detail::parse_host(buffer_, opaque);
        if (!parsed) return fail(parsed.error());
        url_.host_ = std::move(parsed.value());
        buffer_.clear();
        state_ = State::PathStart;
        return true;
    }
    if (c == '[') inside_brackets_ = true;
    if (c == ']') inside_brackets_ = false;
    buffer_.push_back(static_cast<char>(c));
    return true;
}

bool Parser::port(int c) {
    if (c >= '0' && c <= '9') {
        buffer_.push_back(static_cast<char>(c));
        return true;
    }
    if (!ends_part(c)) return fail(ParseFailure::PortInvalid);
    if (!buffer_.empty()) {
        std::uint32_t value = 0;
        for (char digit : buffer_) {
            value = value * 10 + static_cast<std::uint32_t>(digit - '0');
            // The check comes after each digit, so the value never exceeds 65535 * 10 + 9 and
            // cannot wrap a uint32_t.
            if (value > 65535) return fail(ParseFailure::PortOutOfRange);
        }
        const auto port = static_cast<std::uint16_t>(value);
        if (detail::default_port(url_.scheme_) == port) {
            url_.port_.reset();
        } else {
            url_.port_ = port;
        }
        buffer_.clear();
    }
    state_ = State::PathStart;
    --pointer_;
    return true;
}

}  // namespace shell::url
