#pragma once

// Brotli (RFC 7932) decompression through libbrotlidec.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace shell::assets {

// The decompressed bytes of one complete Brotli stream; absent when `compressed` is corrupt,
// truncated, or followed by bytes beyond the stream's end.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> brotli_decompress(
    std::span<const std::uint8_t> compressed);

}  // namespace shell::assets
