/*
 * Checks how a scale setting becomes the large icon size: a whole factor from 1 to 8 gives 32
 * times that factor, and anything else gives 32. It also checks that the platform size follows
 * GDK_SCALE. Finally, the window icon size keeps a positive reported size but falls back to 32 for
 * zero or less.
 */
#include "shell/icons/large_icon_size.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using shell::icons::large_icon_size_for_scale_setting;
using shell::icons::window_icon_size;

struct ScaleCase {
    std::optional<std::string> gdk_scale;
    int expected;
};

// Lets the test framework print a case as its setting, quoting the text so an empty or space-led
// value stays visible.
void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << "GDK_SCALE=" << (c.gdk_scale ? "\"" + *c.gdk_scale + "\"" : std::string{"(unset)"});
}

class LargeIconSize : public testing::TestWithParam<ScaleCase> {};

TEST_P(LargeIconSize, Is32TimesAWholeScaleFactorFrom1To8) {
    const auto& setting = GetParam().gdk_scale;
    EXPECT_EQ(large_icon_size_for_scale_setting(setting ? setting->c_str() : nullptr), GetParam().expected)
        << (setting ? *setting : "(unset)");
}

// Leading spaces, suffixes, fractions, zero, negatives, empty text and factors above 8, even one
// too long for an int, all give 32, so scaling needs a bare whole number from 1 to 8; for example
// "3" gives 3 × 32 = 96.
INSTANTIATE_TEST_SUITE_P(Settings, LargeIconSize,
                         testing::Values(ScaleCase{std::nullopt, 32}, ScaleCase{"1", 32}, ScaleCase{"2", 64},
                                         ScaleCase{"3", 96}, ScaleCase{"8", 256}, ScaleCase{"9", 32},
                                         ScaleCase{"0", 32}, ScaleCase{"-2", 32}, ScaleCase{"", 32},
                                         ScaleCase{"2x", 32}, ScaleCase{" 2", 32}, ScaleCase{"1.5", 32},
                                         ScaleCase{"99999999999999999999", 32}));

TEST(LargeIconSize, ThePlatformSizeFollowsGdkScale) {
    // Saved before the variable is changed so the process environment can be put back for later
    // tests.
    const char* saved = std::getenv("GDK_SCALE");
    const std::optional<std::string> restore = saved ? std::optional<std::string>{saved} : std::nullopt;

    ASSERT_EQ(setenv("GDK_SCALE", "2", 1), 0);
    EXPECT_EQ(shell::icons::platform_large_icon_size(), 64);
    ASSERT_EQ(unsetenv("GDK_SCALE"), 0);
    EXPECT_EQ(shell::icons::platform_large_icon_size(), 32);

    // Only a setting that existed is put back; one that was unset stays unset after the unsetenv
    // above.
    if (restore) {
        setenv("GDK_SCALE", restore->c_str(), 1);
    }
}

TEST(WindowIconSize, FallsBackTo32WhenThePlatformReportsNone) {
    EXPECT_EQ(window_icon_size(32), 32u);
    EXPECT_EQ(window_icon_size(48), 48u);
    EXPECT_EQ(window_icon_size(0), 32u);
    EXPECT_EQ(window_icon_size(-1), 32u);
}

}  // namespace
