#pragma once

// UTS #46 mapping of a newer Unicode than the system's ICU applies. Debian 12's ICU 72 carries
// the IDNA mapping of Unicode 15.0; since then UTS #46 maps or ignores code points it refused
// (U+04C0, U+2183, U+180E, U+206A...), maps U+1E9E to U+00DF instead of "ss", and accepts the
// CJK compatibility ideographs that NFC turns into ones it knew. Replacing those code points
// before ICU's processing gives the newer result, since the mapping works code point by code
// point and NFC comes after it. Code points that the newer Unicode added stay refused: ICU
// does not know them. The table is generated (scripts/generate_uts46_updates.cpp).

#include <optional>
#include <string>
#include <string_view>

namespace shell::url::detail {

// `domain` (well-formed UTF-8) with every code point whose mapping changed replaced; absent
// when no code point of `domain` changed, so that the caller can keep its own text.
[[nodiscard]] std::optional<std::string> apply_uts46_updates(std::string_view domain);

}  // namespace shell::url::detail
