#pragma once

// Builders for the icon loader's test inputs, written byte by byte after Microsoft's documented
// formats: compiled resource files, icon group directories and icon bitmaps.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/icons/image.hpp"
#include "shell/icons/resource_file.hpp"

namespace qel_test::icons {

using ByteVector = std::vector<std::uint8_t>;

struct FixtureResource {
    shell::icons::ResourceName type;
    shell::icons::ResourceName name;
    std::uint16_t language = shell::icons::language_en_us;
    ByteVector data;
};

// A 32-bit .res file: the leading empty record, then one record per resource.
ByteVector resource_file(const std::vector<FixtureResource>& resources);

struct FixtureGroupImage {
    std::uint8_t width = 0;  // 0 stands for 256
    std::uint8_t height = 0;
    std::uint16_t bit_count = 32;
    std::uint16_t icon_id = 0;
};

// An RT_GROUP_ICON directory.
ByteVector icon_group(const std::vector<FixtureGroupImage>& images);

// An icon bitmap: BITMAPINFOHEADER, colour rows and AND-mask rows, bottom-up. `bgra` holds
// width × height pixels top row first, 4 bytes each (blue, green, red, alpha; the alpha byte is
// dropped at 24 bits per pixel); `mask` holds width × height bits top row first (1 = transparent).
ByteVector icon_bitmap(std::uint32_t width, std::uint32_t height, std::uint16_t bit_count,
                       const ByteVector& bgra, const std::vector<bool>& mask);

// A PNG file of the image, encoded by GdkPixbuf.
ByteVector png_file(const shell::icons::Image& image);

// The first `count` bytes of `bytes`, and the bytes from `offset` on.
ByteVector first_bytes(const ByteVector& bytes, std::size_t count);
ByteVector bytes_from(const ByteVector& bytes, std::size_t offset);

// A whole file's bytes; fails the test when the file cannot be read.
ByteVector read_file(const std::filesystem::path& path);

// A PNG file decoded with GdkPixbuf to RGBA, for comparison.
shell::icons::Image read_png(const std::filesystem::path& path);

// An image of one colour.
shell::icons::Image solid_image(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                                std::uint8_t b, std::uint8_t a);

}  // namespace qel_test::icons
