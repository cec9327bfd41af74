#include "shell/channel/origin_classification.hpp"

#include "shell/settings/local_protocol.hpp"

#include <string_view>

namespace shell::channel {
namespace {

// Scheme names compare without regard to ASCII case; a parsed scheme is in lower case already.
bool is_scheme(std::string_view scheme, std::string_view name) {
    if (scheme.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (scheme[i] != c) return false;
    }
    return true;
}

// The shell's own protocol is served at one host and no port: "qel:x" or "qel://elsewhere/" is
// an address nothing of the shell's answers.
bool is_local_protocol(const url::Url& page) {
    return is_scheme(page.scheme(), settings::kLocalProtocolScheme) &&
           page.serialized_host() == settings::kLocalProtocolHost && !page.port_number();
}

bool same_scheme_host_port(const url::Url& a, const url::Url& b) {
    return a.scheme() == b.scheme() && a.serialized_host() == b.serialized_host() &&
           a.port_number() == b.port_number();
}

}  // namespace

access::CallOrigin classify_origin(const url::Url& page, const url::Url& base_address,
                                   std::span<const std::string> custom_protocols) {
    if (is_local_protocol(page) || same_scheme_host_port(page, base_address)) {
        return access::LocalOrigin{};
    }
    for (const auto& name : custom_protocols) {
        if (is_scheme(page.scheme(), name)) return access::LocalOrigin{};
    }
    return access::RemoteOrigin{.address = page};
}

}  // namespace shell::channel
