/*
 * Checks semver parse(): three dot-separated numbers with no leading zeros that fit in 64 bits, an
 * optional pre-release after '-' and build metadata after '+', each split into dot-separated
 * identifiers. Accepted texts give back the same text through to_string(), and rejected ones say
 * what is wrong and at which byte.
 */
#include "shell/semver/version.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell::semver {
namespace {

TEST(SemverParse, PackageVersionHasItsThreeNumbersAndNothingElse) {
    auto version = parse("0.1.1");
    ASSERT_TRUE(version.ok()) << version.error().debug_text();
    EXPECT_EQ(version->major, 0u);
    EXPECT_EQ(version->minor, 1u);
    EXPECT_EQ(version->patch, 1u);
    EXPECT_TRUE(version->pre_release.empty());
    EXPECT_TRUE(version->build_metadata.empty());
    EXPECT_EQ(version->to_string(), "0.1.1");
}

TEST(SemverParse, ValidTextsRoundTripThroughTheirTextForm) {
    // Hyphens are allowed inside identifiers ("x-y-z", "--"), and build metadata may have leading
    // zeros ("001"), unlike pre-release numbers.
    for (const char* text : {"0.0.0", "1.2.3", "10.20.30", "1.0.0-alpha", "1.0.0-alpha.1",
                             "1.0.0-0.3.7", "1.0.0-x.7.z.92", "1.0.0-x-y-z.--", "1.0.0+20130313144700",
                             "1.0.0-beta+exp.sha.5114f85", "1.0.0+21AF26D3----117B344092BD",
                             "1.0.0+001", "18446744073709551615.0.0"}) {
        auto version = parse(text);
        ASSERT_TRUE(version.ok()) << text << ": " << version.error().debug_text();
        EXPECT_EQ(version->to_string(), text);
    }
}

TEST(SemverParse, IdentifiersAreKeptApartAndInOrder) {
    // Only the first '-' starts the pre-release, so "1-x" stays one identifier; "007" is allowed
    // because it is build metadata.
    auto version = parse("2.0.0-rc.1-x.0+build.007");
    ASSERT_TRUE(version.ok()) << version.error().debug_text();
    EXPECT_EQ(version->pre_release, (std::vector<std::string>{"rc", "1-x", "0"}));
    EXPECT_EQ(version->build_metadata, (std::vector<std::string>{"build", "007"}));
}

TEST(SemverParse, LargestNumbersFitAndOneMoreOverflows) {
    // 18446744073709551615 is 2^64 − 1, the largest 64-bit unsigned value.
    auto max = parse("18446744073709551615.18446744073709551615.18446744073709551615");
    ASSERT_TRUE(max.ok());
    EXPECT_EQ(max->patch, 18446744073709551615u);
    // Twenty nines is more than 2^64 − 1, so the patch number overflows.
    EXPECT_FALSE(parse("0.0.99999999999999999999").ok());
}

struct Rejected {
    std::string_view text;
    std::size_t position;
    const char* says;  // a part of the message that tells what is wrong
};

TEST(SemverParse, RejectedTextsSayWhatIsWrongAndWhere) {
    // Positions are byte offsets: in "1.2" the '.' before the patch is missing at byte 3, the end
    // of the text, and in "1.2.3-a_b" the '_' is at byte 7.
    const Rejected cases[] = {
        {"", 0, "empty"},
        {"1", 1, "\".\" before the minor"},
        {"1.2", 3, "\".\" before the patch"},
        {"1.2.", 4, "patch version number"},
        {".1.2", 0, "major"},
        {"01.2.3", 0, "leading zero"},
        {"1.02.3", 2, "leading zero"},
        {"1.2.00", 4, "leading zero"},
        {"18446744073709551616.0.0", 0, "64 bits"},
        {"1.2.3-", 6, "empty identifier"},
        {"1.2.3-a..b", 8, "empty identifier"},
        {"1.2.3-a.", 8, "empty identifier"},
        {"1.2.3+", 6, "empty identifier in the build metadata"},
        {"1.2.3-01", 6, "leading zero"},
        {"1.2.3-a_b", 7, "'_'"},
        {"1.2.3+a+b", 7, "'+'"},
        {"1.2.3x", 5, "'x'"},
        {"1.2.3.4", 5, "'.'"},
        {" 1.2.3", 0, "major"},
        {"1.2.3 ", 5, "' '"},
        {"v1.2.3", 0, "major"},
        {std::string_view("1.2.3+a\0b", 9), 7, "0x00"},
    };
    for (const auto& c : cases) {
        auto version = parse(c.text);
        ASSERT_FALSE(version.ok()) << "accepted: " << c.text;
        EXPECT_EQ(version.error().position, c.position) << c.text;
        const std::string debug = version.error().debug_text();
        EXPECT_NE(debug.find(c.says), std::string::npos) << c.text << " -> " << debug;
        // The debug text also names the byte where the problem was found.
        EXPECT_NE(debug.find("at byte " + std::to_string(c.position)), std::string::npos) << debug;
    }
}

}  // namespace
}  // namespace shell::semver
