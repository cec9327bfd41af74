/*
 * Builds a 256-entry table for each encode set at compile time and answers membership by indexing
 * that table. The encoders append either the byte itself or "%" and two upper-case hex digits, and
 * the decoder turns complete "%XX" triples back into bytes. Fragment and Query each extend the C0
 * control base. SpecialQuery extends Query, and Path, Userinfo and Component each extend the set
 * before them, Path starting from Query.
 */
#include "shell/url/percent_encoding.hpp"

#include <array>

namespace shell::url::detail {

namespace {

using ByteSet = std::array<bool, 256>;

constexpr ByteSet make_set(EncodeSet set) {
    ByteSet s{};
    // The base holds all bytes below 0x20 and above 0x7E, so 0x7F and every non-ASCII byte are
    // always encoded.
    for (int b = 0; b < 256; ++b) s[static_cast<std::size_t>(b)] = b < 0x20 || b > 0x7E;
    auto add = [&s](std::string_view chars) {
        for (char c : chars) s[static_cast<unsigned char>(c)] = true;
    };
    if (set == EncodeSet::C0Control) return s;
    if (set == EncodeSet::Fragment) {
        add(" \"<>`");
        return s;
    }
    add(" \"#<>");
    if (set == EncodeSet::Query) return s;
    if (set == EncodeSet::SpecialQuery) {
        add("'");
        return s;
    }
    add("?^`{}");
    if (set == EncodeSet::Path) return s;
    add("/:;=@[\\]|");
    if (set == EncodeSet::Userinfo) return s;
    add("$%&+,");
    return s;
}

// The order must match the enumerators of EncodeSet, because in_encode_set indexes this array by
// the enum's value.
constexpr std::array<ByteSet, 7> sets = {
    make_set(EncodeSet::C0Control), make_set(EncodeSet::Fragment), make_set(EncodeSet::Query),
    make_set(EncodeSet::SpecialQuery), make_set(EncodeSet::Path), make_set(EncodeSet::Userinfo),
    make_set(EncodeSet::Component),
};

constexpr std::string_view hex_digits = "0123456789ABCDEF";

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) noexcept {
    return sets[static_cast<std::size_t>(set)][byte];
}

void append_percent_encoded(std::string& out, char byte, EncodeSet set) {
    const auto b = static_cast<unsigned char>(byte);
    if (!in_encode_set(b, set)) {
        out.push_back(byte);
        return;
    }
    out.push_back('%');
    // A space (0x20) becomes "%20" and the byte 0xC3 becomes "%C3".
    out.push_back(hex_digits[b >> 4]);
    out.push_back(hex_digits[b & 0x0F]);
}

void append_percent_encoded(std::string& out, std::string_view bytes, EncodeSet set) {
    for (char c : bytes) append_percent_encoded(out, c, set);
}

std::string percent_decode(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        // Both hex digits must be present and valid: "%41" gives "A", while a trailing "%4" or
        // "%zz" stays as it is.
        if (input[i] == '%' && i + 2 < input.size() && hex_value(input[i + 1]) >= 0 &&
            hex_value(input[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
            i += 2;
        } else {
            out.push_back(input[i]);
        }
    }
    return out;
}

}  // namespace shell::url::detail
