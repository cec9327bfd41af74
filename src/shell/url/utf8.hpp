#pragma once

// UTF-8 as the parser reads it. The URL Standard's input is a string of scalar values; the shell
// gets bytes. Bytes are turned into scalar values the way a browser decodes a byte stream
// (https://encoding.spec.whatwg.org/#utf-8-decoder): every maximal ill-formed subsequence becomes
// one U+FFFD REPLACEMENT CHARACTER. After that every step can work on well-formed UTF-8 bytes.

#include <string>
#include <string_view>

namespace shell::url::detail {

// `bytes` as well-formed UTF-8, ill-formed sequences replaced by U+FFFD (EF BF BD).
[[nodiscard]] std::string to_well_formed_utf8(std::string_view bytes);

[[nodiscard]] bool is_ascii(std::string_view text) noexcept;

}  // namespace shell::url::detail
