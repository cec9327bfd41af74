/*
 * Looks a scheme up in a fixed table of six special schemes with their default ports. The
 * comparison is exact and case-sensitive, so "HTTP" is not found. A scheme is special exactly when
 * it is found, and "file" is found but has no default port.
 */
#include "shell/url/scheme.hpp"

#include <array>

namespace shell::url::detail {

namespace {

struct Special {
    std::string_view scheme;
    std::optional<std::uint16_t> port;
};

constexpr std::array<Special, 6> special_schemes = {{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

const Special* find(std::string_view scheme) noexcept {
    for (const Special& s : special_schemes) {
        if (s.scheme == scheme) return &s;
    }
    return nullptr;
}

}  // namespace

bool is_special_scheme(std::string_view scheme) noexcept { return find(scheme) != nullptr; }

std::optional<std::uint16_t> default_port(std::string_view scheme) noexcept {
    const Special* s = find(scheme);
    return s ? s->port : std::nullopt;
}

}  // namespace shell::url::detail
