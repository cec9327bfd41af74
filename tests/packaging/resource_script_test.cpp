// The compiled executable resources (resources/qel.rc through windres): what a Windows build of
// qel would carry, read back from the .res file.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "packaging/png_header.hpp"
#include "packaging/version_block.hpp"
#include "shell/icons/icon_fixtures.hpp"
#include "shell/icons/resource_file.hpp"

namespace {

using shell::icons::Bytes;
using shell::icons::find_resource;
using shell::icons::ResourceEntry;

// Parses the compiled .res file before each test. A parse failure ends the test in SetUp, so no
// test body runs on an empty entry list.
class CompiledResources : public testing::Test {
protected:
    void SetUp() override {
        bytes_ = qel_test::icons::read_file(QEL_RESOURCE_FILE);
        auto parsed = shell::icons::parse_resource_file(bytes_);
        ASSERT_TRUE(parsed.ok()) << parsed.error().debug_text();
        entries_ = std::move(parsed).value();
    }

    // Looks a resource up by numeric type and name in US English. A missing one is recorded as a
    // failure and answered with an empty Bytes, so the caller's size checks fail instead of
    // reading out of range.
    Bytes resource(std::uint16_t type, std::uint16_t name) const {
        const auto found = find_resource(entries_, type, name, shell::icons::language_en_us);
        EXPECT_TRUE(found.has_value()) << "type " << type << " name " << name;
        return found.value_or(Bytes{});
    }

    std::vector<std::uint8_t> bytes_;
    std::vector<ResourceEntry> entries_;
};

// Little-endian, as the resource and version structures store numbers: bytes 01 02 00 00 give
// 0x0201, which is 513.
std::uint32_t u32(Bytes bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) | (std::uint32_t{bytes[at + 2]} << 16) |
           (std::uint32_t{bytes[at + 3]} << 24);
}

std::uint16_t u16(Bytes bytes, std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }

// Every entry must have a numeric type and name. The expected list is compared in parsed order, so
// an extra, missing or reordered resource fails.
TEST_F(CompiledResources, HoldSixIconsTheGroupTheVersionBlockAndTheManifestAllInLanguage1033) {
    std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>> listed;
    for (const ResourceEntry& entry : entries_) {
        ASSERT_TRUE(std::holds_alternative<std::uint16_t>(entry.type));
        ASSERT_TRUE(std::holds_alternative<std::uint16_t>(entry.name));
        listed.emplace_back(std::get<std::uint16_t>(entry.type), std::get<std::uint16_t>(entry.name), entry.language);
    }
    const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>> expected{
        {3, 1, 1033},      {3, 2, 1033}, {3, 3, 1033},  {3, 4, 1033}, {3, 5, 1033}, {3, 6, 1033},
        {14, 32512, 1033}, {16, 1, 1033}, {24, 1, 1033},
    };
    EXPECT_EQ(listed, expected);
}

TEST_F(CompiledResources, TheIconGroupListsSixPngImagesWith256WrittenAsZero) {
    const Bytes group = resource(14, 32512);
    // A 6-byte header, then one 14-byte entry per image: 6 + 6 * 14 = 90 bytes for six images.
    ASSERT_EQ(group.size(), 6u + 6u * 14u);
    EXPECT_EQ(u16(group, 0), 0);
    EXPECT_EQ(u16(group, 2), 1) << "an icon, not a cursor";
    EXPECT_EQ(u16(group, 4), 6);

    const std::uint32_t sizes[] = {16, 24, 32, 48, 64, 256};
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t at = 6 + i * 14;
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        // Width and height are stored in single bytes, so 256 cannot fit and is written as 0; the
        // other sizes are stored as they are.
        const std::uint8_t stored = sizes[i] == 256 ? 0 : static_cast<std::uint8_t>(sizes[i]);
        EXPECT_EQ(group[at], stored);
        EXPECT_EQ(group[at + 1], stored);
        EXPECT_EQ(u16(group, at + 4), 1) << "planes";
        EXPECT_EQ(u16(group, at + 6), 32) << "bits per pixel";
        const std::uint16_t id = u16(group, at + 12);
        // The entries name their image resources 1 to 6 in size order, the type-3 resources the
        // listing test expects.
        EXPECT_EQ(id, i + 1);

        const Bytes image = resource(3, id);
        // The byte count in the group entry must equal the actual size of the image resource it
        // names.
        EXPECT_EQ(u32(group, at + 8), image.size()) << "bytes in resource";
        const auto png = qel_test::packaging::png_header(image.data(), image.size());
        // Each image must be PNG data, square at its listed size, with bit depth 8 and colour type
        // 6.
        ASSERT_TRUE(png.has_value()) << "image " << id << " is not PNG-compressed";
        EXPECT_EQ(png->width, sizes[i]);
        EXPECT_EQ(png->height, sizes[i]);
        EXPECT_EQ(png->bit_depth, 8);
        EXPECT_EQ(png->colour_type, 6);
    }
}

TEST_F(CompiledResources, TheVersionBlockNamesQelOfNorvelaAtTheProjectVersion) {
    const auto root = qel_test::packaging::parse_version_block(resource(16, 1));
    ASSERT_TRUE(root.has_value()) << "malformed version block";
    EXPECT_EQ(root->key, "VS_VERSION_INFO");

    // VS_FIXEDFILEINFO: https://learn.microsoft.com/en-us/windows/win32/api/verrsrc/ns-verrsrc-vs_fixedfileinfo
    const Bytes fixed{root->value};
    ASSERT_EQ(fixed.size(), 52u);
    EXPECT_EQ(u32(fixed, 0), 0xFEEF04BDu) << "signature";
    // The project version as major.minor.patch.0: the high words first.
    constexpr std::uint32_t version_ms = (QEL_PROJECT_VERSION_MAJOR << 16) | QEL_PROJECT_VERSION_MINOR;
    constexpr std::uint32_t version_ls = QEL_PROJECT_VERSION_PATCH << 16;
    // Ties the version macros to 0.1.1. Major 0 and minor 1 give 0x00000001, and patch 1 shifted
    // into the high word gives 0x00010000.
    static_assert(version_ms == 0x00000001u && version_ls == 0x00010000u, "0.1.1.0");
    EXPECT_EQ(u32(fixed, 8), version_ms) << "file version";
    EXPECT_EQ(u32(fixed, 12), version_ls) << "file version";
    EXPECT_EQ(u32(fixed, 16), version_ms) << "product version";
    EXPECT_EQ(u32(fixed, 20), version_ls) << "product version";
    EXPECT_EQ(u32(fixed, 28), 0u) << "no flags";
    EXPECT_EQ(u32(fixed, 32), 0x40004u) << "VOS_NT_WINDOWS32";
    EXPECT_EQ(u32(fixed, 36), 1u) << "VFT_APP";
    EXPECT_EQ(u32(fixed, 40), 0u) << "no subtype";

    const auto* strings = root->child("StringFileInfo");
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->children.size(), 1u);
    const auto& table = strings->children.front();
    // The table's key must agree with the Translation value checked below: language 0, then code
    // page 0x04B0.
    EXPECT_EQ(table.key, "000004b0");
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& value : table.children) {
        // text() turns the stored UTF-16 value into plain ASCII without its terminator. The pairs
        // keep the stored order, so the comparison also checks order.
        values.emplace_back(value.key, value.text());
    }
    const std::vector<std::pair<std::string, std::string>> expected{
        {"CompanyName", "norvela"},       {"FileDescription", "qel"}, {"FileVersion", QEL_PROJECT_VERSION},
        {"ProductName", "qel"},           {"ProductVersion", QEL_PROJECT_VERSION},
    };
    EXPECT_EQ(values, expected);

    const auto* variables = root->child("VarFileInfo");
    ASSERT_NE(variables, nullptr);
    const auto* translation = variables->child("Translation");
    ASSERT_NE(translation, nullptr);
    EXPECT_EQ(translation->value, (std::vector<std::uint8_t>{0x00, 0x00, 0xB0, 0x04})) << "language 0, code page 1200";
}

TEST_F(CompiledResources, TheManifestAsksForCommonControls6) {
    const Bytes manifest = resource(24, 1);
    // Only substrings are searched, so the manifest's layout and attribute order do not matter.
    const std::string text(manifest.begin(), manifest.end());
    EXPECT_NE(text.find(R"(name="Microsoft.Windows.Common-Controls")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(version="6.0.0.0")"), std::string::npos);
    EXPECT_NE(text.find(R"(publicKeyToken="6595b64144ccf1df")"), std::string::npos);
}

}  // namespace
