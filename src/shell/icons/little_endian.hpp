#pragma once

// Bounds-checked little-endian reads from a byte buffer: every read either lies wholly inside the
// buffer or gives nothing. The resource and icon formats are little-endian throughout.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace shell::icons {

using Bytes = std::span<const std::uint8_t>;

[[nodiscard]] inline bool has_bytes(Bytes bytes, std::size_t offset, std::size_t count) {
    return offset <= bytes.size() && count <= bytes.size() - offset;
}

[[nodiscard]] inline std::optional<std::uint16_t> read_u16le(Bytes bytes, std::size_t offset) {
    if (!has_bytes(bytes, offset, 2)) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

[[nodiscard]] inline std::optional<std::uint32_t> read_u32le(Bytes bytes, std::size_t offset) {
    if (!has_bytes(bytes, offset, 4)) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(bytes[offset]) |
           (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

[[nodiscard]] inline std::optional<std::int32_t> read_i32le(Bytes bytes, std::size_t offset) {
    const auto value = read_u32le(bytes, offset);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

}  // namespace shell::icons
