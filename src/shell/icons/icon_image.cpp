/*
 * decode_icon_image sends data that starts with the PNG signature to decode_png, and everything
 * else to decode_bitmap. decode_bitmap reads the info header and refuses bad sizes, depths,
 * compression and colour tables. It then checks that both the colour rows and the mask rows lie
 * inside the data. It copies the bottom-up BGR or BGRA rows into top-down RGBA. When no pixel had
 * a non-zero alpha byte, it takes every alpha from the AND mask instead.
 */
#include "shell/icons/icon_image.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "shell/icons/pixbuf_image.hpp"

namespace shell::icons {
namespace {

constexpr std::array<std::uint8_t, 8> png_signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

constexpr std::uint32_t bitmap_info_header_size = 40;
constexpr std::uint32_t compression_none = 0;  // BI_RGB
// Bitmaps wider or taller than this are refused: the icon format stores at most 256 pixels a
// side, and the limit keeps every size computation below far from overflow.
constexpr std::int32_t max_bitmap_edge = 4096;

IconLoadError malformed(const std::string& what) {
    return IconLoadError{.reason = "malformed icon bitmap: " + what};
}

bool is_png(Bytes data) {
    return data.size() >= png_signature.size() &&
           std::equal(png_signature.begin(), png_signature.end(), data.begin());
}

std::size_t padded_row_bytes(std::size_t width, std::size_t bits_per_pixel) {
    // Rows are padded to 32 bits. A width of 5 at 24 bits takes (120 + 31) / 32 × 4 = 16 bytes,
    // and its 1-bit mask row takes (5 + 31) / 32 × 4 = 4 bytes.
    return (width * bits_per_pixel + 31) / 32 * 4;
}

Result<Image, IconLoadError> decode_bitmap(Bytes data) {
    const auto header_size = read_u32le(data, 0);
    const auto width = read_i32le(data, 4);
    const auto stored_height = read_i32le(data, 8);  // the colour bitmap and the mask together
    const auto planes = read_u16le(data, 12);
    const auto bit_count = read_u16le(data, 14);
    const auto compression = read_u32le(data, 16);
    const auto colours_used = read_u32le(data, 32);
    // The reads reach byte 36 (colours_used at 32), so shorter data is truncated. A header size
    // below 40 would put the pixels inside the fields just read.
    if (!header_size || !width || !stored_height || !planes || !bit_count || !compression || !colours_used ||
        *header_size < bitmap_info_header_size) {
        return Failure{malformed("truncated header")};
    }
    // Only positive heights are read, which means bottom-up bitmaps. The stored height must be
    // even because it counts the colour bitmap and the mask: 64 means a 32-pixel image.
    if (*width <= 0 || *width > max_bitmap_edge || *stored_height <= 0 || *stored_height % 2 != 0 ||
        *stored_height / 2 > max_bitmap_edge) {
        return Failure{malformed("bad size " + std::to_string(*width) + " × " + std::to_string(*stored_height))};
    }
    if (*planes != 1 || (*bit_count != 32 && *bit_count != 24) || *compression != compression_none) {
        return Failure{malformed("unsupported format: " + std::to_string(*bit_count) + " bits per pixel, compression " +
                                 std::to_string(*compression))};
    }
    // Bounding the table keeps colour_offset at most header size + 1024.
    if (*colours_used > 256) {
        return Failure{malformed("colour table of " + std::to_string(*colours_used) + " entries")};
    }

    const auto w = static_cast<std::size_t>(*width);
    const auto h = static_cast<std::size_t>(*stored_height / 2);
    const std::size_t bytes_per_pixel = *bit_count / 8;
    const std::size_t colour_row = padded_row_bytes(w, *bit_count);
    const std::size_t mask_row = padded_row_bytes(w, 1);
    // A colour table is optional for these depths; when present it sits between header and pixels.
    const std::size_t colour_offset = std::size_t{*header_size} + std::size_t{*colours_used} * 4;
    // The mask follows the colour rows directly. For a 32 × 32 image at 32 bits with no table: 40
    // + 128 × 32 = 4136, with 4-byte mask rows.
    const std::size_t mask_offset = colour_offset + colour_row * h;
    if (!has_bytes(data, colour_offset, colour_row * h) || !has_bytes(data, mask_offset, mask_row * h)) {
        return Failure{malformed("pixels run past the end of the image")};
    }

    Image image{.rgba = std::vector<std::uint8_t>(w * h * 4),
                .width = static_cast<std::uint32_t>(w),
                .height = static_cast<std::uint32_t>(h)};
    bool any_alpha = false;
    for (std::size_t y = 0; y < h; ++y) {
        // Output row y comes from stored row h - 1 - y, since stored rows run bottom-up.
        const std::uint8_t* in = data.data() + colour_offset + (h - 1 - y) * colour_row;  // bottom-up
        std::uint8_t* out = image.rgba.data() + y * w * 4;
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint8_t* pixel = in + x * bytes_per_pixel;
            // The stored order is blue, green, red, so bytes 2 and 0 swap places.
            out[x * 4 + 0] = pixel[2];
            out[x * 4 + 1] = pixel[1];
            out[x * 4 + 2] = pixel[0];
            // A 24-bit pixel gets alpha 0, so any_alpha stays false and the mask is always
            // applied.
            out[x * 4 + 3] = bytes_per_pixel == 4 ? pixel[3] : 0;
            any_alpha = any_alpha || out[x * 4 + 3] != 0;
        }
    }
    if (!any_alpha) {
        for (std::size_t y = 0; y < h; ++y) {
            const std::uint8_t* mask = data.data() + mask_offset + (h - 1 - y) * mask_row;
            std::uint8_t* out = image.rgba.data() + y * w * 4;
            for (std::size_t x = 0; x < w; ++x) {
                // Mask bits run from the most significant bit. Pixel x = 10 is in byte 1, shifted
                // right by 5.
                const bool transparent = ((mask[x / 8] >> (7 - x % 8)) & 1) != 0;
                out[x * 4 + 3] = transparent ? 0 : 0xFF;
            }
        }
    }
    return image;
}

}  // namespace

Result<Image, IconLoadError> decode_icon_image(Bytes data) {
    if (is_png(data)) {
        return decode_png(data);
    }
    return decode_bitmap(data);
}

}  // namespace shell::icons
