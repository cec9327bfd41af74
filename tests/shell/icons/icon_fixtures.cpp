/*
 * Builds the byte-exact inputs for the icon loader tests and moves images to and from PNG through
 * GdkPixbuf. Every multi-byte field is written little-endian by put_u16 and put_u32, and
 * pad_to_dword aligns to 4 bytes. put_name and put_record assemble one .res record, and
 * resource_file puts the empty leading record before the caller's. icon_group writes a group
 * directory whose entries point by id at icon resources holding bitmaps from icon_bitmap. Reading
 * or encoding failures are reported with ADD_FAILURE and give an empty result, so the calling test
 * fails without crashing.
 */
#include "shell/icons/icon_fixtures.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace qel_test::icons {
namespace {

// Low byte first, so 0x1234 becomes 34 12.
void put_u16(ByteVector& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_u32(ByteVector& out, std::uint32_t value) {
    // Shifts of 0, 8, 16 and 24 write 0x12345678 as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

void pad_to_dword(ByteVector& out) {
    while (out.size() % 4 != 0) {
        out.push_back(0);
    }
}

void put_name(ByteVector& out, const shell::icons::ResourceName& name) {
    // A numeric name is the marker 0xFFFF followed by the number, so type 14 becomes FF FF 0E 00.
    if (const auto* number = std::get_if<std::uint16_t>(&name)) {
        put_u16(out, 0xFFFF);
        put_u16(out, *number);
        return;
    }
    // A string name is its UTF-16 units followed by a zero unit.
    for (char16_t unit : std::get<std::u16string>(name)) {
        put_u16(out, static_cast<std::uint16_t>(unit));
    }
    put_u16(out, 0);
}

void put_record(ByteVector& out, const FixtureResource& resource) {
    ByteVector names;
    put_name(names, resource.type);
    put_name(names, resource.name);
    // Padding the names keeps the fixed fields that follow them on a 4-byte boundary.
    pad_to_dword(names);
    put_u32(out, static_cast<std::uint32_t>(resource.data.size()));
    // Header size counts the two size fields (8 bytes), the padded names and the 16 fixed bytes
    // after them. With two numeric names of 4 bytes each that is 8 + 8 + 16 = 32.
    put_u32(out, static_cast<std::uint32_t>(8 + names.size() + 16));
    out.insert(out.end(), names.begin(), names.end());
    put_u32(out, 0);       // DataVersion
    put_u16(out, 0x1030);  // MemoryFlags: MOVEABLE | PURE | DISCARDABLE
    put_u16(out, resource.language);
    put_u32(out, 0);  // Version
    put_u32(out, 0);  // Characteristics
    out.insert(out.end(), resource.data.begin(), resource.data.end());
    // Padding after the data makes the next record start aligned.
    pad_to_dword(out);
}

// Deleter for unique_ptr, so a pixbuf is released on every return path, including the early error
// returns.
struct UnrefPixbuf {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};

}  // namespace

ByteVector resource_file(const std::vector<FixtureResource>& resources) {
    ByteVector out;
    // The empty record (type 0, name 0, no data) comes first, as in a 32-bit .res file.
    put_record(out, FixtureResource{.type = std::uint16_t{0}, .name = std::uint16_t{0}, .language = 0, .data = {}});
    for (const FixtureResource& resource : resources) {
        put_record(out, resource);
    }
    return out;
}

ByteVector icon_group(const std::vector<FixtureGroupImage>& images) {
    ByteVector out;
    // Directory header: reserved 0, type 1 for icons, then the entry count, followed by 14-byte
    // entries.
    put_u16(out, 0);
    put_u16(out, 1);
    put_u16(out, static_cast<std::uint16_t>(images.size()));
    for (const FixtureGroupImage& image : images) {
        out.push_back(image.width);
        out.push_back(image.height);
        out.push_back(0);  // colour count
        out.push_back(0);  // reserved
        put_u16(out, 1);   // planes
        put_u16(out, image.bit_count);
        put_u32(out, 0);  // bytes in resource: not needed by the loader
        put_u16(out, image.icon_id);
    }
    return out;
}

ByteVector icon_bitmap(std::uint32_t width, std::uint32_t height, std::uint16_t bit_count, const ByteVector& bgra,
                       const std::vector<bool>& mask) {
    ByteVector out;
    // BITMAPINFOHEADER is 40 bytes. The height is doubled because an icon bitmap's height covers
    // its colour rows and its mask rows together.
    put_u32(out, 40);
    put_u32(out, width);
    put_u32(out, height * 2);
    put_u16(out, 1);
    put_u16(out, bit_count);
    // Six zero DWORDs fill the remaining 24 of the 40 header bytes.
    for (int i = 0; i < 6; ++i) {
        put_u32(out, 0);  // compression (BI_RGB), image size, resolution, colours used and important
    }
    // Each pixel takes the first 4 BGRA bytes at 32 bits or the first 3 at 24 bits, which drops
    // alpha.
    const std::size_t bytes_per_pixel = bit_count / 8;
    // The row-- > 0 form runs from height-1 down to 0, so the bottom row is written first. A
    // 3-pixel row at 24 bits is 9 bytes and is padded to 12.
    for (std::uint32_t row = height; row-- > 0;) {  // bottom-up
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* pixel = bgra.data() + (std::size_t{row} * width + x) * 4;
            out.insert(out.end(), pixel, pixel + bytes_per_pixel);
        }
        pad_to_dword(out);
    }
    for (std::uint32_t row = height; row-- > 0;) {
        // A mask row is whole DWORDs of bits, so (3 + 31) / 32 * 4 = 4 bytes; widths 3 and 10 both
        // give 4.
        ByteVector bits((width + 31) / 32 * 4, 0);
        for (std::uint32_t x = 0; x < width; ++x) {
            if (mask[std::size_t{row} * width + x]) {
                // Bits run from the most significant bit, so pixel 9 sets 0x40 in byte 1.
                bits[x / 8] = static_cast<std::uint8_t>(bits[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out.insert(out.end(), bits.begin(), bits.end());
    }
    return out;
}

ByteVector png_file(const shell::icons::Image& image) {
    const std::unique_ptr<GdkPixbuf, UnrefPixbuf> pixbuf{
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width), static_cast<int>(image.height))};
    // A pixbuf's rows may be wider than width × 4, so rows are copied one by one at the stride.
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf.get()));
    for (std::size_t y = 0; y < image.height; ++y) {
        std::memcpy(gdk_pixbuf_get_pixels(pixbuf.get()) + y * stride, image.rgba.data() + y * image.width * 4,
                    std::size_t{image.width} * 4);
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", &error, nullptr)) {
        ADD_FAILURE() << "PNG encoding failed: " << error->message;
        g_error_free(error);
        return {};
    }
    // The bytes are copied out before g_free releases GdkPixbuf's buffer.
    ByteVector out(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
    g_free(buffer);
    return out;
}

ByteVector first_bytes(const ByteVector& bytes, std::size_t count) {
    // The count is clamped, so asking past the end gives the whole input.
    return ByteVector(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size())));
}

ByteVector bytes_from(const ByteVector& bytes, std::size_t offset) {
    // An offset past the end gives an empty vector.
    return ByteVector(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(offset, bytes.size())), bytes.end());
}

ByteVector read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    // Stream buffer iterators read every raw byte, with no whitespace skipped.
    return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

shell::icons::Image read_png(const std::filesystem::path& path) {
    GError* error = nullptr;
    const std::unique_ptr<GdkPixbuf, UnrefPixbuf> pixbuf{gdk_pixbuf_new_from_file(path.c_str(), &error)};
    if (!pixbuf) {
        ADD_FAILURE() << "cannot decode " << path << ": " << error->message;
        g_error_free(error);
        return {};
    }
    // The copy below takes four bytes per pixel, so the decoded PNG is expected to have RGBA
    // channels.
    EXPECT_EQ(gdk_pixbuf_get_n_channels(pixbuf.get()), 4) << path;
    const auto width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf.get()));
    const auto height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf.get()));
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf.get()));
    shell::icons::Image image{.rgba = {}, .width = width, .height = height};
    for (std::size_t y = 0; y < height; ++y) {
        const guint8* row = gdk_pixbuf_read_pixels(pixbuf.get()) + y * stride;
        // Only width × 4 bytes of each row are kept, which drops the stride padding and packs the
        // rows tightly.
        image.rgba.insert(image.rgba.end(), row, row + std::size_t{width} * 4);
    }
    return image;
}

shell::icons::Image solid_image(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                                std::uint8_t b, std::uint8_t a) {
    shell::icons::Image image{.rgba = {}, .width = width, .height = height};
    // The count is computed in std::size_t, so width × height is not limited to 32 bits.
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        image.rgba.insert(image.rgba.end(), {r, g, b, a});
    }
    return image;
}

}  // namespace qel_test::icons
