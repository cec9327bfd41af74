/*
 * Tests parse_icon_group, which reads an icon group directory into entries, and best_icon_entry,
 * which picks the entry for a wanted pixel size. Groups are built with icon_group from the
 * fixtures. application_group gives the six sizes the selection cases share. Selection is checked
 * as exact size first, then the closest larger size, then the largest; among equal fits, more bits
 * per pixel wins, then the entry listed first. Directories broken by patching single bytes of a
 * valid one must be refused.
 */
#include "shell/icons/icon_group.hpp"

#include <gtest/gtest.h>

#include "shell/icons/icon_fixtures.hpp"

namespace {

using qel_test::icons::ByteVector;
using qel_test::icons::FixtureGroupImage;
using shell::icons::best_icon_entry;
using shell::icons::IconGroupEntry;
using shell::icons::parse_icon_group;

// The application's group: 16, 24, 32, 48, 64 and 256 (written 0) pixels, icons 1 to 6.
std::vector<IconGroupEntry> application_group() {
    const ByteVector bytes = qel_test::icons::icon_group({
        {.width = 16, .height = 16, .bit_count = 32, .icon_id = 1},
        {.width = 24, .height = 24, .bit_count = 32, .icon_id = 2},
        {.width = 32, .height = 32, .bit_count = 32, .icon_id = 3},
        {.width = 48, .height = 48, .bit_count = 32, .icon_id = 4},
        {.width = 64, .height = 64, .bit_count = 32, .icon_id = 5},
        {.width = 0, .height = 0, .bit_count = 32, .icon_id = 6},
    });
    // On a parse failure the test is marked failed and an empty list is returned, so callers fail
    // on their size checks instead of reading a missing value.
    auto entries = parse_icon_group(bytes);
    EXPECT_TRUE(entries.ok()) << entries.error().debug_text();
    return entries.ok() ? entries.value() : std::vector<IconGroupEntry>{};
}

TEST(IconGroup, ReadsEachEntryAndTakesAStoredZeroAs256) {
    const auto entries = application_group();
    ASSERT_EQ(entries.size(), 6u);
    // bytes_in_resource is 0 because the fixture writes zero there; planes is always written as 1.
    EXPECT_EQ(entries[0], (IconGroupEntry{.width = 16, .height = 16, .bit_count = 32, .planes = 1,
                                          .bytes_in_resource = 0, .icon_id = 1}));
    EXPECT_EQ(entries[5].width, 256u);
    EXPECT_EQ(entries[5].height, 256u);
    EXPECT_EQ(entries[5].icon_id, 6);
}

struct SelectionCase {
    std::uint32_t size;
    std::uint16_t expected_icon;
};

// Lets gtest label each parameterised case by its size.
void PrintTo(const SelectionCase& c, std::ostream* out) { *out << "size " << c.size; }

class IconSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(IconSelection, PicksExactThenClosestLargerThenLargest) {
    const auto chosen = best_icon_entry(application_group(), GetParam().size);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->icon_id, GetParam().expected_icon) << "size " << GetParam().size;
}

// Worked cases: 1 takes the smallest larger image, 16 (id 1). 20 takes 24 (id 2), 40 takes 48 (id
// 4) and 65 takes 256 (id 6). 300 and 4096 are larger than every image, so they fall back to the
// largest, 256.
INSTANTIATE_TEST_SUITE_P(Sizes, IconSelection,
                         testing::Values(SelectionCase{32, 3}, SelectionCase{48, 4}, SelectionCase{16, 1},
                                         SelectionCase{256, 6}, SelectionCase{1, 1}, SelectionCase{20, 2},
                                         SelectionCase{40, 4}, SelectionCase{65, 6}, SelectionCase{300, 6},
                                         SelectionCase{4096, 6}));

TEST(IconSelection, PrefersMoreBitsPerPixelThenTheFirstListed) {
    const auto entries = parse_icon_group(qel_test::icons::icon_group({
        {.width = 32, .height = 32, .bit_count = 8, .icon_id = 1},
        {.width = 32, .height = 32, .bit_count = 32, .icon_id = 2},
        {.width = 32, .height = 32, .bit_count = 32, .icon_id = 3},
        {.width = 48, .height = 48, .bit_count = 4, .icon_id = 4},
    }));
    ASSERT_TRUE(entries.ok());
    // Ids 1, 2 and 3 are all 32 pixels: id 2 beats id 1 with 32 bits to 8 and beats id 3 by coming
    // first.
    EXPECT_EQ(best_icon_entry(*entries, 32)->icon_id, 2);
    // Fit before depth: the exact 32-pixel images lose to the closest larger one at 40.
    EXPECT_EQ(best_icon_entry(*entries, 40)->icon_id, 4);
}

TEST(IconSelection, GivesNothingForNoEntries) { EXPECT_FALSE(best_icon_entry({}, 32).has_value()); }

struct MalformedGroup {
    const char* what;
    ByteVector bytes;
};

void PrintTo(const MalformedGroup& c, std::ostream* out) { *out << c.what; }

class MalformedIconGroup : public testing::TestWithParam<MalformedGroup> {};

TEST_P(MalformedIconGroup, IsRefused) {
    const auto entries = parse_icon_group(GetParam().bytes);
    EXPECT_FALSE(entries.ok()) << GetParam().what;
}

ByteVector one_entry_group() { return qel_test::icons::icon_group({{.width = 32, .height = 32, .icon_id = 1}}); }

// Empty input and 4 bytes are both shorter than the 6-byte header, and a count of zero leaves
// nothing to choose.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedIconGroup,
                         testing::Values(MalformedGroup{"empty", {}},
                                         MalformedGroup{"truncated header", {0, 0, 1, 0}},
                                         MalformedGroup{"no images", qel_test::icons::icon_group({})},
                                         MalformedGroup{"cursor directory",
                                                        [] {
                                                            ByteVector b = one_entry_group();
                                                            // Byte 2 is the low byte of the type field; 2 marks
                                                            // a cursor directory rather than an icon one.
                                                            b[2] = 2;
                                                            return b;
                                                        }()},
                                         MalformedGroup{"reserved field set",
                                                        [] {
                                                            ByteVector b = one_entry_group();
                                                            // Byte 0 is the low byte of the reserved field,
                                                            // which must be zero.
                                                            b[0] = 1;
                                                            return b;
                                                        }()},
                                         MalformedGroup{"count beyond the data", [] {
                                                            ByteVector b = one_entry_group();
                                                            // Byte 4 is the low byte of the count; 2 claims a
                                                            // second 14-byte entry that the data does not hold.
                                                            b[4] = 2;
                                                            return b;
                                                        }()}));

}  // namespace
