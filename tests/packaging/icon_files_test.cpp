// The rendered icon files: the packaging block's five files under icons/ and the icon group's
// images under resources/, checked with the real icon tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "packaging/png_header.hpp"
#include "packaging/run_command.hpp"
#include "shell/icons/icon_fixtures.hpp"

namespace {

using qel_test::packaging::png_header;
using qel_test::packaging::run_command;

// Every file path below is relative to the source tree, not the build tree.
const std::filesystem::path source_dir{QEL_SOURCE_DIR};

// One rendered PNG: its path under the source tree and the width and height it must have.
struct PngCase {
    const char* file;
    std::uint32_t size;
};

// Makes gtest print the file name for a failing parameter instead of the struct's raw bytes.
void PrintTo(const PngCase& c, std::ostream* out) { *out << c.file; }

class IconPng : public testing::TestWithParam<PngCase> {};

TEST_P(IconPng, IsASquareRgbaPngOfItsSize) {
    const auto header = png_header(source_dir / GetParam().file);
    ASSERT_TRUE(header.has_value()) << GetParam().file << " is not a PNG file";
    EXPECT_EQ(header->width, GetParam().size);
    EXPECT_EQ(header->height, GetParam().size);
    EXPECT_EQ(header->bit_depth, 8);
    // In the PNG header, colour type 6 with bit depth 8 means red, green, blue and alpha at 8 bits
    // each.
    EXPECT_EQ(header->colour_type, 6) << "8 bits per channel with alpha";
}

// The @2x file is the 128 size doubled, so 256 pixels; the resources/icons images are the icon
// group's sizes.
const PngCase rendered_pngs[] = {
    {"icons/32x32.png", 32},          {"icons/128x128.png", 128},       {"icons/128x128@2x.png", 256},
    {"resources/icons/16.png", 16},   {"resources/icons/24.png", 24},   {"resources/icons/32.png", 32},
    {"resources/icons/48.png", 48},   {"resources/icons/64.png", 64},   {"resources/icons/256.png", 256},
};

INSTANTIATE_TEST_SUITE_P(Files, IconPng, testing::ValuesIn(rendered_pngs));

// A rendered file that no longer matches the SVG means the SVG was changed without running
// scripts/render-icons.sh.
TEST(IconSource, TheRenderedPngsMatchTheSvg) {
    qel_test::packaging::TemporaryDirectory work;
    for (const PngCase& png : rendered_pngs) {
        // Each case renders to the same file, overwriting the previous one.
        const auto fresh = work.path() / "fresh.png";
        const std::vector<std::string> render{"rsvg-convert", "--width", std::to_string(png.size), "--height",
                                              std::to_string(png.size), "--format", "png",
                                              (source_dir / "icons/qel.svg").string(), "--output", fresh.string()};
        const auto result = run_command(render);
        ASSERT_EQ(result.exit_code, 0) << result.err;
        // Decoded images are compared, not file bytes, so a different PNG compression of the same
        // pixels still matches.
        EXPECT_EQ(qel_test::icons::read_png(fresh), qel_test::icons::read_png(source_dir / png.file)) << png.file;
    }
}

// The sizes an icon tool lists, from lines matching `line` whose first group is the width and
// second the height.
std::multiset<int> listed_sizes(const std::string& listing, const std::regex& line) {
    // A multiset keeps repeats, so an image size listed twice shows up as a difference.
    std::multiset<int> sizes;
    std::istringstream in(listing);
    for (std::string text; std::getline(in, text);) {
        std::smatch match;
        if (std::regex_search(text, match, line)) {
            // A non-square entry is reported, but its width is still recorded so that the set
            // comparison also shows it.
            EXPECT_EQ(match[1], match[2]) << "not square: " << text;
            sizes.insert(std::stoi(match[1]));
        }
    }
    return sizes;
}

TEST(IconSet, TheAppleIconSetHolds32BitImagesFrom16To512Pixels) {
    const auto result = run_command({"icns2png", "-l", (source_dir / "icons/icon.icns").string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // Each match is a quoted four-character type code followed by the size and "32-bit icon".
    EXPECT_EQ(listed_sizes(result.out, std::regex{R"('[a-z0-9]{4}' (\d+)x(\d+) 32-bit icon)"}),
              (std::multiset<int>{16, 32, 48, 128, 256, 512}))
        << result.out;
}

TEST(IconSet, TheWindowsIconFilesHoldTheSix32BitImages) {
    // The packaging copy and the resources copy of the Windows icon must hold the same six sizes.
    for (const char* file : {"icons/icon.ico", "resources/qel.ico"}) {
        const auto result = run_command({"icotool", "--list", (source_dir / file).string()});
        ASSERT_EQ(result.exit_code, 0) << file << ": " << result.err;
        EXPECT_EQ(listed_sizes(result.out, std::regex{R"(--icon .*--width=(\d+) --height=(\d+) --bit-depth=32)"}),
                  (std::multiset<int>{16, 24, 32, 48, 64, 256}))
            << file << ":\n"
            << result.out;
    }
}

}  // namespace
