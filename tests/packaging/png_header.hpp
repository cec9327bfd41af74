#pragma once

// The IHDR fields of a PNG file (https://www.w3.org/TR/png/#11IHDR).

#include <cstdint>
#include <filesystem>
#include <optional>

namespace qel_test::packaging {

struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bit_depth = 0;
    std::uint8_t colour_type = 0;  // 6: truecolour with alpha
};

// Nothing when the bytes are not a PNG file starting with its IHDR chunk.
std::optional<PngHeader> png_header(const std::uint8_t* bytes, std::size_t size);
std::optional<PngHeader> png_header(const std::filesystem::path& file);

}  // namespace qel_test::packaging
