/*
 * Replaces or drops selected non-ASCII code points of a domain, using a compiled-in table sorted
 * by code point and searched by binary search. ASCII bytes are skipped, and each other sequence is
 * decoded without validation, so the input must be well-formed UTF-8. The result is absent when no
 * code point matched, which spares a copy. Otherwise it is the domain with the unchanged runs
 * copied in between the replacements, and an empty replacement removes its code point.
 */
#include "shell/url/uts46_updates.hpp"

#include <algorithm>
#include <iterator>

namespace shell::url::detail {

namespace {

struct Update {
    char32_t code_point;
    std::string_view replacement;  // UTF-8; empty: the code point is ignored
};

// Sorted by code point.
constexpr Update updates[] = {
#include "shell/url/uts46_updates_table.inc"
};

// The sort order checked here at compile time is what makes the lower_bound search in find_update
// correct.
static_assert(std::is_sorted(std::begin(updates), std::end(updates),
                             [](const Update& a, const Update& b) { return a.code_point < b.code_point; }));

// Decodes the well-formed UTF-8 sequence at `s[i]` (not ASCII); sets `length` to its size.
char32_t decode(std::string_view s, std::size_t i, std::size_t& length) {
    const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k])); };
    const char32_t lead = byte(0);
    // Two-byte sequence: "é" (C3 A9) gives (0x03 << 6) | 0x29 = 0xE9.
    if (lead < 0xE0) {
        length = 2;
        return ((lead & 0x1F) << 6) | (byte(1) & 0x3F);
    }
    if (lead < 0xF0) {
        length = 3;
        return ((lead & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    }
    length = 4;
    return ((lead & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
}

const Update* find_update(char32_t c) {
    const Update* it = std::lower_bound(std::begin(updates), std::end(updates), c,
                                        [](const Update& u, char32_t v) { return u.code_point < v; });
    return it != std::end(updates) && it->code_point == c ? it : nullptr;
}

}  // namespace

std::optional<std::string> apply_uts46_updates(std::string_view domain) {
    std::optional<std::string> out;
    // Bytes from `copied` up to `i` are waiting to be copied unchanged.
    std::size_t copied = 0;  // bytes of `domain` already in `out`
    for (std::size_t i = 0; i < domain.size();) {
        if (static_cast<unsigned char>(domain[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 1;
        const Update* update = find_update(decode(domain, i, length));
        if (update) {
            if (!out) out.emplace();
            out->append(domain.substr(copied, i - copied));
            out->append(update->replacement);
            copied = i + length;
        }
        i += length;
    }
    // Adds the unchanged tail after the last replacement.
    if (out) out->append(domain.substr(copied));
    return out;
}

}  // namespace shell::url::detail
