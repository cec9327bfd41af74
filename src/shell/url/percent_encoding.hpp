#pragma once

// Percent-encoding and -decoding (https://url.spec.whatwg.org/#percent-encoded-bytes).
// The parser works on well-formed UTF-8, so percent-encoding a code point is the same as
// percent-encoding each of its UTF-8 bytes: every set below holds all bytes past 0x7E.

#include <string>
#include <string_view>

namespace shell::url::detail {

enum class EncodeSet {
    C0Control,     // C0 controls and everything above U+007E
    Fragment,      // C0 control + space " < > `
    Query,         // C0 control + space " # < >
    SpecialQuery,  // query + '
    Path,          // query + ? ^ ` { }
    Userinfo,      // path + / : ; = @ [ \ ] |
    Component,     // userinfo + $ % & + ,
};

[[nodiscard]] bool in_encode_set(unsigned char byte, EncodeSet set) noexcept;

// Appends `byte`, as "%XX" (upper-case hex) when it is in `set`.
void append_percent_encoded(std::string& out, char byte, EncodeSet set);
void append_percent_encoded(std::string& out, std::string_view bytes, EncodeSet set);

// Replaces each "%XX" with the byte it names; other bytes, a lone "%" included, stay as they are.
[[nodiscard]] std::string percent_decode(std::string_view input);

}  // namespace shell::url::detail
