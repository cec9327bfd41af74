#pragma once

// IPv4 hosts (https://url.spec.whatwg.org/#concept-ipv4-parser): one to four parts, each in
// decimal, octal ("0" prefix) or hexadecimal ("0x" prefix); the last part fills the bytes left.

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/support/result.hpp"
#include "shell/url/parse_error.hpp"

namespace shell::url::detail {

// Whether an ASCII domain ends in a number and so must be an IPv4 address
// (https://url.spec.whatwg.org/#ends-in-a-number-checker).
[[nodiscard]] bool ends_in_a_number(std::string_view domain);

[[nodiscard]] Result<std::uint32_t, ParseFailure> parse_ipv4(std::string_view input);

// Dotted decimal, "192.168.0.1".
[[nodiscard]] std::string serialize_ipv4(std::uint32_t address);

}  // namespace shell::url::detail
