#pragma once

// IPv6 hosts (https://url.spec.whatwg.org/#concept-ipv6-parser), given without their brackets,
// and their serialisation (lower-case hex, the first longest run of zero pieces compressed).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/support/result.hpp"
#include "shell/url/parse_error.hpp"

namespace shell::url::detail {

using Ipv6Address = std::array<std::uint16_t, 8>;

[[nodiscard]] Result<Ipv6Address, ParseFailure> parse_ipv6(std::string_view input);

// Without brackets: "2001:db8::1".
[[nodiscard]] std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace shell::url::detail
