/*
 * Tests decode_icon_image on icon bitmaps and PNG images. Bitmaps come from icon_bitmap with a 3 ×
 * 2 pattern and mask, and results are compared as RGB bytes and alpha bytes separately. A 32-bit
 * bitmap's alpha is used as stored when any alpha byte is non-zero. Otherwise, and always at 24
 * bits, the AND mask gives the alpha: a set bit becomes 0, a clear bit 255. Malformed bitmaps,
 * made by patching header fields or cutting the bytes short, must be refused, and PNGs must decode
 * at their own size and fail silently when corrupt.
 */
#include "shell/icons/icon_image.hpp"

#include <gtest/gtest.h>

#include "shell/icons/icon_fixtures.hpp"

namespace {

using qel_test::icons::ByteVector;
using qel_test::icons::icon_bitmap;
using shell::icons::decode_icon_image;
using shell::icons::Image;

// 3 × 2 pixels, so that colour rows (9 or 12 bytes) and mask rows (1 byte) need padding.
// Top row: red, green, blue; bottom row: white, black, grey. Stored as blue, green, red, alpha.
ByteVector three_by_two_bgra(std::uint8_t alpha) {
    return {0, 0, 255, alpha, 0, 255, 0, alpha, 255, 0, 0, alpha,
            255, 255, 255, alpha, 0, 0, 0, alpha, 128, 128, 128, alpha};
}

// Drops every fourth byte, so colours can be compared whatever the alpha turned out to be.
ByteVector rgb_of(const Image& image) {
    ByteVector rgb;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        rgb.insert(rgb.end(), image.rgba.begin() + static_cast<std::ptrdiff_t>(i),
                   image.rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    return rgb;
}

ByteVector alpha_of(const Image& image) {
    ByteVector alpha;
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        alpha.push_back(image.rgba[i]);
    }
    return alpha;
}

// The pattern in RGB order with the top row first, so matching it shows both the BGR swap and the
// bottom-up rows being reversed.
const ByteVector expected_rgb{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
// Pixels 0, 2 and 5 are masked, which gives alpha 0, 255, 0, 255, 255, 0 when the mask is used.
const std::vector<bool> mask_pattern{true, false, true, false, false, true};

TEST(IconBitmap, Reads32BitRowsTopFirstAndKeepsTheirAlpha) {
    const auto image = decode_icon_image(icon_bitmap(3, 2, 32, three_by_two_bgra(200), mask_pattern));
    ASSERT_TRUE(image.ok()) << image.error().debug_text();
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_EQ(rgb_of(*image), expected_rgb);
    // Alpha present: the mask is not used, though it marks pixels transparent.
    EXPECT_EQ(alpha_of(*image), ByteVector(6, 200));
}

TEST(IconBitmap, TakesAlphaFromTheMaskWhenEveryAlphaByteIsZero) {
    const auto image = decode_icon_image(icon_bitmap(3, 2, 32, three_by_two_bgra(0), mask_pattern));
    ASSERT_TRUE(image.ok()) << image.error().debug_text();
    EXPECT_EQ(rgb_of(*image), expected_rgb);
    EXPECT_EQ(alpha_of(*image), (ByteVector{0, 255, 0, 255, 255, 0}));
}

TEST(IconBitmap, OneNonZeroAlphaByteKeepsTheMaskOut) {
    ByteVector bgra = three_by_two_bgra(0);
    // Index 23 is pixel 5 × 4 + 3.
    bgra[23] = 1;  // the last pixel's alpha
    const auto image = decode_icon_image(icon_bitmap(3, 2, 32, bgra, mask_pattern));
    ASSERT_TRUE(image.ok()) << image.error().debug_text();
    // One non-zero byte means the stored alpha is trusted: pixels 1, 3 and 4 stay 0 although the
    // mask calls them opaque.
    EXPECT_EQ(alpha_of(*image), (ByteVector{0, 0, 0, 0, 0, 1}));
}

TEST(IconBitmap, Reads24BitColourWithAlphaFromTheMask) {
    // At 24 bits there are no alpha bytes, so the mask always supplies alpha.
    const auto image = decode_icon_image(icon_bitmap(3, 2, 24, three_by_two_bgra(0), mask_pattern));
    ASSERT_TRUE(image.ok()) << image.error().debug_text();
    EXPECT_EQ(rgb_of(*image), expected_rgb);
    EXPECT_EQ(alpha_of(*image), (ByteVector{0, 255, 0, 255, 255, 0}));
}

TEST(IconBitmap, ReadsMaskBitsAcrossByteBoundaries) {
    // 10 pixels a row: the mask's row is 2 bytes of bits, padded to 4.
    std::vector<bool> mask(20, false);
    // Pixels 7 and 8 sit in different mask bytes (bit 0x01 of byte 0 and bit 0x80 of byte 1);
    // pixel 19 is x = 9 on the bottom row, bit 0x40 of that row's byte 1.
    mask[7] = mask[8] = mask[19] = true;
    // All colour bytes are zero, so the alpha comes from the mask.
    const auto image = decode_icon_image(icon_bitmap(10, 2, 32, ByteVector(10 * 2 * 4, 0), mask));
    ASSERT_TRUE(image.ok()) << image.error().debug_text();
    const ByteVector alpha = alpha_of(*image);
    for (std::size_t i = 0; i < mask.size(); ++i) {
        EXPECT_EQ(alpha[i], mask[i] ? 0 : 255) << "pixel " << i;
    }
}

ByteVector valid_bitmap() { return icon_bitmap(3, 2, 32, three_by_two_bgra(0), mask_pattern); }

// Overwrites `width` bytes at `offset` little-endian, the way the header stores its fields.
ByteVector with_field(ByteVector bytes, std::size_t offset, std::uint32_t value, std::size_t width = 4) {
    for (std::size_t i = 0; i < width; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return bytes;
}

struct BadBitmap {
    const char* what;
    ByteVector bytes;
};

void PrintTo(const BadBitmap& c, std::ostream* out) { *out << c.what; }

class MalformedIconBitmap : public testing::TestWithParam<BadBitmap> {};

TEST_P(MalformedIconBitmap, IsRefusedWithoutReadingPastItsEnd) {
    const auto image = decode_icon_image(GetParam().bytes);
    EXPECT_FALSE(image.ok()) << GetParam().what;
}

// Header offsets: 0 is the header size, 4 the width, 8 the doubled height, 12 the planes, 14 the
// bit count, 16 the compression and 32 the colours used. -4 is a top-down height, 3 cannot split
// into colour and mask rows, and compression 3 replaces 0. The valid bitmap is 40 + 24 + 8 = 72
// bytes, so a 50-byte cut ends inside the colour rows and a 71-byte cut loses the last mask byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedIconBitmap,
    testing::Values(
        BadBitmap{"empty", {}},
        BadBitmap{"header cut short", qel_test::icons::first_bytes(valid_bitmap(), 20)},
        BadBitmap{"header size below 40", with_field(valid_bitmap(), 0, 12)},
        BadBitmap{"header size past the end", with_field(valid_bitmap(), 0, 4000)},
        BadBitmap{"zero width", with_field(valid_bitmap(), 4, 0)},
        BadBitmap{"negative height (top-down)", with_field(valid_bitmap(), 8, static_cast<std::uint32_t>(-4))},
        BadBitmap{"odd height", with_field(valid_bitmap(), 8, 3)},
        BadBitmap{"huge width", with_field(valid_bitmap(), 4, 0x7FFFFFFF)},
        BadBitmap{"huge height", with_field(valid_bitmap(), 8, 0x7FFFFFFE)},
        BadBitmap{"8 bits per pixel", with_field(valid_bitmap(), 14, 8, 2)},
        BadBitmap{"two planes", with_field(valid_bitmap(), 12, 2, 2)},
        BadBitmap{"compressed", with_field(valid_bitmap(), 16, 3)},
        BadBitmap{"colour table past the end", with_field(valid_bitmap(), 32, 200)},
        BadBitmap{"mask cut short", qel_test::icons::first_bytes(valid_bitmap(), valid_bitmap().size() - 1)},
        BadBitmap{"colour rows cut short", qel_test::icons::first_bytes(valid_bitmap(), 50)}));

TEST(IconPng, DecodesToRgbaAtItsOwnSize) {
    Image source = qel_test::icons::solid_image(5, 3, 10, 20, 30, 255);
    // The first pixel becomes fully transparent black and must come back exactly so.
    source.rgba[3] = 0;  // a transparent first pixel stays transparent
    source.rgba[0] = source.rgba[1] = source.rgba[2] = 0;
    const auto image = decode_icon_image(qel_test::icons::png_file(source));
    ASSERT_TRUE(image.ok()) << image.error().debug_text();
    // Comparing whole Images checks width, height and every RGBA byte.
    EXPECT_EQ(*image, source);
}

TEST(IconPng, RefusesACorruptImageAndPrintsNothing) {
    ByteVector png = qel_test::icons::png_file(qel_test::icons::solid_image(16, 16, 1, 2, 3, 255));
    // Cutting the encoded PNG in half leaves a valid signature followed by incomplete data.
    png.resize(png.size() / 2);
    // The standard 8-byte PNG signature followed by junk, so the data looks like a PNG but cannot
    // decode.
    ByteVector garbage{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3, 4, 5, 6, 7, 8};

    // Both streams are captured to show that the failed decodes print nothing.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const auto truncated = decode_icon_image(png);
    const auto bogus = decode_icon_image(garbage);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(truncated.ok());
    EXPECT_FALSE(bogus.ok());
}

}  // namespace
