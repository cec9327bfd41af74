/*
 * Checks the reader for compiled resource files. It must split real compiler output into typed,
 * named, language-tagged entries, pick an entry by type, name and language with a fallback to any
 * language, and refuse each malformed layout with an error that says so. The malformed cases all
 * start from one valid file and damage a single part of it.
 */
#include "shell/icons/resource_file.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include "shell/icons/icon_fixtures.hpp"

namespace {

using qel_test::icons::ByteVector;
using qel_test::icons::FixtureResource;
using shell::icons::Bytes;
using shell::icons::find_resource;
using shell::icons::parse_resource_file;
using shell::icons::ResourceName;

// Copies the entry's bytes into a string so failed comparisons print readable text.
std::string text_of(Bytes bytes) { return {bytes.begin(), bytes.end()}; }

// windres's own output: a text-named resource in German with odd-length names and data, then a
// numbered one; the reader must follow the DWORD padding between them.
TEST(ResourceFile, ReadsWhatTheResourceCompilerWrites) {
    const ByteVector file = qel_test::icons::read_file(QEL_NAMED_RESOURCES_RES);
    const auto entries = parse_resource_file(file);
    ASSERT_TRUE(entries.ok()) << entries.error().debug_text();
    ASSERT_EQ(entries->size(), 2u);

    EXPECT_EQ((*entries)[0].type, ResourceName{u"TEXTDATA"});
    EXPECT_EQ((*entries)[0].name, ResourceName{u"HELLO"});
    EXPECT_EQ((*entries)[0].language, 1031);
    EXPECT_EQ(text_of((*entries)[0].data), "abc");

    EXPECT_EQ((*entries)[1].type, ResourceName{std::uint16_t{300}});
    EXPECT_EQ((*entries)[1].name, ResourceName{std::uint16_t{7}});
    EXPECT_EQ((*entries)[1].language, 1033);
    EXPECT_EQ(text_of((*entries)[1].data), "xy");
}

TEST(ResourceFile, FindsTheResourceInTheLanguageAskedForElseInAnyLanguage) {
    const ByteVector file = qel_test::icons::resource_file({
        FixtureResource{.type = std::uint16_t{14}, .name = std::uint16_t{5}, .language = 1031, .data = {'d', 'e'}},
        FixtureResource{.type = std::uint16_t{14}, .name = std::uint16_t{5}, .language = 1033, .data = {'e', 'n'}},
        FixtureResource{.type = std::uint16_t{14}, .name = std::uint16_t{6}, .language = 1036, .data = {'f', 'r'}},
        FixtureResource{.type = std::uint16_t{14}, .name = std::uint16_t{6}, .language = 1040, .data = {'i', 't'}},
    });
    const auto entries = parse_resource_file(file);
    ASSERT_TRUE(entries.ok()) << entries.error().debug_text();

    EXPECT_EQ(text_of(find_resource(*entries, 14, 5, 1033).value()), "en");
    // Name 6 exists only in two other languages; the test expects the entry listed first, "fr".
    EXPECT_EQ(text_of(find_resource(*entries, 14, 6, 1033).value()), "fr");
    EXPECT_FALSE(find_resource(*entries, 14, 7, 1033).has_value());
    EXPECT_FALSE(find_resource(*entries, 3, 5, 1033).has_value());
}

TEST(ResourceFile, KeepsAnEmptyResourceApartFromAMissingOne) {
    const ByteVector file = qel_test::icons::resource_file({
        FixtureResource{.type = std::uint16_t{10}, .name = std::uint16_t{1}, .data = {}},
    });
    const auto entries = parse_resource_file(file);
    ASSERT_TRUE(entries.ok()) << entries.error().debug_text();
    const auto found = find_resource(*entries, 10, 1, 1033);
    ASSERT_TRUE(found.has_value());
    // A present entry with no bytes must come back as a value holding nothing, not as an absent
    // one.
    EXPECT_TRUE(found->empty());
}

struct MalformedCase {
    const char* what;
    ByteVector bytes;
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.what; }

// One record of type 10, name 1 with four data bytes, after the empty leading record. The damage
// cases rely on that leading record being 32 bytes, so the second record's data size sits at
// offset 32 and its header size at 32 + 4.
ByteVector valid_file() {
    return qel_test::icons::resource_file({
        FixtureResource{.type = std::uint16_t{10}, .name = std::uint16_t{1}, .data = {1, 2, 3, 4}},
    });
}

// Overwrites four bytes at offset with value, lowest byte first; for example value 5 at offset 32
// writes 05 00 00 00 there.
ByteVector with_u32(ByteVector bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return bytes;
}

ByteVector unterminated_name() {
    // A record whose type text has no terminating zero before its header ends.
    ByteVector bytes = valid_file();
    // Fills bytes 40 to 63, which start just after the second record's two size fields, with 'A'
    // so no zero is left to end the type text.
    for (std::size_t at = 32 + 8; at < 32 + 32; ++at) {
        bytes[at] = 'A';
    }
    return bytes;
}

class MalformedResourceFile : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedResourceFile, IsRefusedWithAReason) {
    const auto entries = parse_resource_file(GetParam().bytes);
    ASSERT_FALSE(entries.ok());
    EXPECT_NE(entries.error().debug_text().find("malformed resource file"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedResourceFile,
    testing::Values(
        MalformedCase{"empty", {}},
        MalformedCase{"a record shorter than a header", qel_test::icons::first_bytes(valid_file(), 6)},
        MalformedCase{"no leading empty record",
                      qel_test::icons::bytes_from(valid_file(), 32)},
        MalformedCase{"leading record with data", with_u32(valid_file(), 0, 4)},
        MalformedCase{"header size below the smallest header", with_u32(valid_file(), 32 + 4, 16)},
        MalformedCase{"header size past the end", with_u32(valid_file(), 32 + 4, 4096)},
        MalformedCase{"data size past the end", with_u32(valid_file(), 32, 5)},
        MalformedCase{"data size near 4 GiB", with_u32(valid_file(), 32, 0xFFFFFFFF)},
        MalformedCase{"unterminated type text", unterminated_name()},
        MalformedCase{"trailing partial record", [] {
                          ByteVector bytes = valid_file();
                          // Four zero bytes are fewer than a record's two size fields, so leftover
                          // bytes after the last record are refused as well.
                          bytes.insert(bytes.end(), {0, 0, 0, 0});
                          return bytes;
                      }()}),
    [](const testing::TestParamInfo<MalformedCase>& case_info) {
        // Turns each description into a test name by replacing every character that is not a
        // letter or digit with '_'; "data size past the end" becomes "data_size_past_the_end".
        std::string name;
        for (const char* c = case_info.param.what; *c != '\0'; ++c) {
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

}  // namespace
