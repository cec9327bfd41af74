#include "shell/channel/origin_classification.hpp"

#include "shell/settings/local_protocol.hpp"

#include <string_view>

namespace shell::channel {
namespace {

constexpr std::string_view kLocalhostSuffix = ".localhost";

bool is_http_or_https(const url::Url& page) {
    return page.scheme() == "http" || page.scheme() == "https";
}

// Whether `host` is `name` + ".localhost". Protocol names are scheme names, which compare without
// regard to ASCII case; the parsed host of an http(s) address is in lower case already.
bool is_protocol_localhost(std::string_view host, std::string_view name) {
    if (host.size() != name.size() + kLocalhostSuffix.size() || !host.ends_with(kLocalhostSuffix)) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (host[i] != c) {
            return false;
        }
    }
    return true;
}

bool same_scheme_host_port(const url::Url& a, const url::Url& b) {
    return a.scheme() == b.scheme() && a.serialized_host() == b.serialized_host() &&
           a.port_number() == b.port_number();
}

}  // namespace

access::CallOrigin classify_origin(const url::Url& page, const url::Url& base_address,
                                   std::span<const std::string> custom_protocols) {
    const auto& host = page.serialized_host();
    // The local protocol's own host is its scheme name + ".localhost" ("qel.localhost").
    if (is_http_or_https(page) && host && is_protocol_localhost(*host, settings::kLocalProtocolScheme)) {
        return access::LocalOrigin{};
    }
    if (same_scheme_host_port(page, base_address)) {
        return access::LocalOrigin{};
    }
    if (is_http_or_https(page) && host) {
        for (const auto& name : custom_protocols) {
            if (is_protocol_localhost(*host, name)) {
                return access::LocalOrigin{};
            }
        }
    }
    return access::RemoteOrigin{.address = page};
}

}  // namespace shell::channel
