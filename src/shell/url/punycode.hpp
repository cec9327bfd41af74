#pragma once

// Punycode (RFC 3492), for the labels of internationalised domain names. Used where a label
// must be taken apart or put together outside libidn2 (see idna.cpp).

#include <optional>
#include <string>
#include <string_view>

namespace shell::url::detail {

// Encodes code points into Punycode, without the "xn--" prefix. Absent on overflow.
[[nodiscard]] std::optional<std::string> punycode_encode(std::u32string_view input);

// Decodes Punycode (without the "xn--" prefix). Absent when the input is not valid Punycode.
[[nodiscard]] std::optional<std::u32string> punycode_decode(std::string_view input);

}  // namespace shell::url::detail
