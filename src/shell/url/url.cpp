// The URL record's API components and its serialisation (https://url.spec.whatwg.org/#api,
// https://url.spec.whatwg.org/#url-serializing) and the entry points of the parser.

#include "shell/url/url.hpp"

#include "shell/url/parser.hpp"
#include "shell/url/scheme.hpp"

namespace shell::url {

Result<Url, ParseError> parse_or_error(std::string_view input, const Url* base) {
    return Parser::run(input, base);
}

// The base string is parsed with no base. Any failure of that parse is reported as InvalidBase,
// whatever its own cause.
Result<Url, ParseError> parse_or_error(std::string_view input, std::string_view base) {
    auto base_url = Parser::run(base, nullptr);
    if (!base_url) return Failure{ParseError{.failure = ParseFailure::InvalidBase}};
    return Parser::run(input, &base_url.value());
}

std::optional<Url> parse(std::string_view input, const Url* base) {
    auto url = parse_or_error(input, base);
    if (!url) return std::nullopt;
    return std::move(url).value();
}

std::optional<Url> parse(std::string_view input, std::string_view base) {
    auto url = parse_or_error(input, base);
    if (!url) return std::nullopt;
    return std::move(url).value();
}

std::string Url::href() const {
    std::string out = scheme_;
    out += ':';
    if (host_) {
        out += "//";
        if (!username_.empty() || !password_.empty()) {
            out += username_;
            if (!password_.empty()) {
                out += ':';
                out += password_;
            }
            out += '@';
        }
        out += *host_;
        if (port_) {
            out += ':';
            out += std::to_string(*port_);
        }
    } else if (!opaque_path_ && path_.size() > 1 && path_[1] == '/') {
        // Without "/." a path whose first segment is empty would read as a host: "web+demo:/.//p".
        out += "/.";
    }
    out += pathname();
    if (query_) {
        out += '?';
        out += *query_;
    }
    if (fragment_) {
        out += '#';
        out += *fragment_;
    }
    return out;
}

std::string Url::origin() const { return origin_tuple().serialize(); }

std::string Url::protocol() const { return scheme_ + ":"; }

std::string Url::host() const {
    if (!host_) return {};
    if (!port_) return *host_;
    return *host_ + ":" + std::to_string(*port_);
}

std::string Url::hostname() const { return host_.value_or(std::string()); }

std::string Url::port() const { return port_ ? std::to_string(*port_) : std::string(); }

std::string Url::pathname() const { return opaque_path_ ? *opaque_path_ : path_; }

std::string Url::search() const {
    if (!query_ || query_->empty()) return {};
    return "?" + *query_;
}

std::string Url::hash() const {
    if (!fragment_ || fragment_->empty()) return {};
    return "#" + *fragment_;
}

bool Url::is_special() const { return detail::is_special_scheme(scheme_); }

// A default-constructed Origin is opaque, so "file" and every scheme not listed here get an opaque
// origin.
Origin Url::origin_tuple() const {
    // https://url.spec.whatwg.org/#concept-url-origin
    if (scheme_ == "blob") {
        // The origin of the URL the blob's path names, when that is an http(s) URL.
        const std::optional<Url> inner = parse(pathname());
        // The recursion is one level deep, because an http or https URL returns its tuple
        // directly.
        if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin_tuple();
        return Origin{};
    }
    if (scheme_ == "ftp" || scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" || scheme_ == "wss") {
        return Origin{.scheme = scheme_, .host = host_.value_or(std::string()), .port = port_, .opaque = false};
    }
    return Origin{};
}

std::string Origin::serialize() const {
    // https://html.spec.whatwg.org/multipage/browsers.html#ascii-serialisation-of-an-origin
    if (opaque) return "null";
    std::string out = scheme + "://" + host;
    if (port) {
        out += ':';
        out += std::to_string(*port);
    }
    return out;
}

bool operator==(const Origin& a, const Origin& b) noexcept {
    // Opaque origins are never the same origin as anything, themselves included.
    if (a.opaque || b.opaque) return false;
    return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

}  // namespace shell::url
