/*
 * Tests load_icon_from_resources end to end: it finds an icon group in .res bytes, picks an entry
 * for the wanted size, decodes that icon and scales it when no image has that size. Most tests use
 * the application's own resource file and compare against the reference PNGs stored for each size.
 * The MaskDrawnIcon tests build small .res files with the fixtures to cover a mask-drawn bitmap
 * and a group that lists a missing icon.
 */
#include "shell/icons/icon_loader.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/icons/icon_fixtures.hpp"
#include "shell/icons/pixbuf_image.hpp"

namespace {

using qel_test::icons::ByteVector;
using qel_test::icons::FixtureResource;
using shell::icons::application_icon_group;
using shell::icons::Image;
using shell::icons::load_icon_from_resources;

const std::filesystem::path group_images = std::filesystem::path{QEL_SOURCE_DIR} / "resources" / "icons";

ByteVector application_resources() { return qel_test::icons::read_file(QEL_RESOURCE_FILE); }

TEST(ApplicationIcon, At32PixelsIsTheGroups32PixelImage) {
    const auto icon = load_icon_from_resources(application_resources(), application_icon_group, 32);
    ASSERT_TRUE(icon.ok()) << icon.error().debug_text();
    EXPECT_EQ(icon->width, 32u);
    EXPECT_EQ(icon->height, 32u);
    // 32 × 32 pixels × 4 bytes is 4096.
    EXPECT_EQ(icon->rgba.size(), 4096u);
    EXPECT_EQ(*icon, qel_test::icons::read_png(group_images / "32.png"));
}

TEST(ApplicationIcon, EverySizeOfTheGroupComesOutUnscaled) {
    const ByteVector resources = application_resources();
    for (std::uint32_t size : {16u, 24u, 32u, 48u, 64u, 256u}) {
        const auto icon = load_icon_from_resources(resources, application_icon_group, size);
        ASSERT_TRUE(icon.ok()) << size << ": " << icon.error().debug_text();
        // Each size the group holds must match its PNG byte for byte, so none of them is scaled.
        EXPECT_EQ(*icon, qel_test::icons::read_png(group_images / (std::to_string(size) + ".png"))) << size;
    }
}

TEST(ApplicationIcon, ASizeWithoutItsOwnImageIsScaledFromTheClosestLargerOne) {
    const ByteVector resources = application_resources();
    const auto at_40 = load_icon_from_resources(resources, application_icon_group, 40);
    ASSERT_TRUE(at_40.ok()) << at_40.error().debug_text();
    EXPECT_EQ(at_40->width, 40u);
    EXPECT_EQ(at_40->height, 40u);
    EXPECT_EQ(at_40->rgba.size(), 40u * 40u * 4u);
    // 40 has no image of its own: it is scaled down from 48, the closest larger size, and must
    // equal scale_image's result exactly.
    EXPECT_EQ(*at_40, shell::icons::scale_image(qel_test::icons::read_png(group_images / "48.png"), 40, 40).value());

    const auto at_512 = load_icon_from_resources(resources, application_icon_group, 512);
    ASSERT_TRUE(at_512.ok()) << at_512.error().debug_text();
    // 512 is above every size in the group, so it is scaled up from the largest, 256.
    EXPECT_EQ(*at_512,
              shell::icons::scale_image(qel_test::icons::read_png(group_images / "256.png"), 512, 512).value());
}

TEST(ApplicationIcon, AMissingGroupIsAnError) {
    // Group 1 is not in the file; the error names the group asked for.
    const auto icon = load_icon_from_resources(application_resources(), 1, 32);
    ASSERT_FALSE(icon.ok());
    EXPECT_EQ(icon.error().debug_text(), "no icon group 1");
}

// Cut anywhere, the resource file gives either an error or, when the cut falls after the icon
// group, the right image; never a read past the end (the sanitizer build checks that).
TEST(ApplicationIcon, EveryTruncatedResourceFileFailsCleanlyOrStillHoldsTheImage) {
    const ByteVector resources = application_resources();
    const Image expected = qel_test::icons::read_png(group_images / "32.png");
    // Every prefix from 0 bytes to one byte short of the whole is tried; a prefix that still loads
    // must give exactly the 32-pixel image.
    for (std::size_t length = 0; length < resources.size(); ++length) {
        const auto icon =
            load_icon_from_resources(shell::icons::Bytes{resources.data(), length}, application_icon_group, 32);
        if (icon.ok()) {
            ASSERT_EQ(*icon, expected) << "cut at " << length;
        }
    }
}

// The fixture icon: an old-style 32-bit bitmap whose alpha bytes are all zero, drawn by its AND
// mask: a 4 × 4 orange square whose left column is masked out.
ByteVector mask_drawn_icon_resources() {
    ByteVector bgra;
    std::vector<bool> mask;
    for (int i = 0; i < 16; ++i) {
        // Stored as BGRA with zero alpha, so the decoded colour is F0 80 20, orange, and the mask
        // decides the alpha.
        bgra.insert(bgra.end(), {0x20, 0x80, 0xF0, 0x00});
        // Pixels 0, 4, 8 and 12 form the left column, which is masked out.
        mask.push_back(i % 4 == 0);
    }
    return qel_test::icons::resource_file({
        FixtureResource{.type = std::uint16_t{3}, .name = std::uint16_t{1}, .data = qel_test::icons::icon_bitmap(4, 4, 32, bgra, mask)},
        FixtureResource{.type = std::uint16_t{14},
                        .name = std::uint16_t{32512},
                        .data = qel_test::icons::icon_group({{.width = 4, .height = 4, .bit_count = 32, .icon_id = 1}})},
    });
}

TEST(MaskDrawnIcon, GetsItsAlphaFromTheMask) {
    // Size 4 matches the only image, so no scaling happens.
    const auto icon = load_icon_from_resources(mask_drawn_icon_resources(), application_icon_group, 4);
    ASSERT_TRUE(icon.ok()) << icon.error().debug_text();
    for (std::size_t pixel = 0; pixel < 16; ++pixel) {
        const std::uint8_t* p = icon->rgba.data() + pixel * 4;
        EXPECT_EQ(p[0], 0xF0);
        EXPECT_EQ(p[1], 0x80);
        EXPECT_EQ(p[2], 0x20);
        // Left-column pixels get alpha 0 from their mask bits, and all others get 255.
        EXPECT_EQ(p[3], pixel % 4 == 0 ? 0 : 255) << "pixel " << pixel;
    }
}

TEST(MaskDrawnIcon, KeepsItsColoursWhenScaled) {
    const auto icon = load_icon_from_resources(mask_drawn_icon_resources(), application_icon_group, 32);
    ASSERT_TRUE(icon.ok()) << icon.error().debug_text();
    ASSERT_EQ(icon->width, 32u);
    // The right half lies wholly inside the unmasked columns: opaque orange.
    for (std::size_t y = 0; y < 32; ++y) {
        for (std::size_t x = 16; x < 32; ++x) {
            const std::uint8_t* p = icon->rgba.data() + (y * 32 + x) * 4;
            ASSERT_EQ((ByteVector{p[0], p[1], p[2], p[3]}), (ByteVector{0xF0, 0x80, 0x20, 0xFF}))
                << x << "," << y;
        }
    }
    // Byte 3 is the alpha of the top-left pixel, which comes from the masked column.
    EXPECT_EQ(icon->rgba[3], 0) << "the masked-out corner stays transparent";
}

TEST(MaskDrawnIcon, AGroupListingAMissingImageIsAnError) {
    // The group points at icon 9, but the file holds no icon resource at all.
    const ByteVector resources = qel_test::icons::resource_file({
        FixtureResource{.type = std::uint16_t{14},
                        .name = std::uint16_t{32512},
                        .data = qel_test::icons::icon_group({{.width = 4, .height = 4, .bit_count = 32, .icon_id = 9}})},
    });
    const auto icon = load_icon_from_resources(resources, application_icon_group, 4);
    ASSERT_FALSE(icon.ok());
    EXPECT_EQ(icon.error().debug_text(), "icon group 32512 lists icon 9, which is missing");
}

}  // namespace
