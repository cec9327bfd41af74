// Hosts beyond the conformance data: what UTS #46 as the URL Standard sets it up allows
// (symbols, hyphens, long names), the Bidi and joiner checks it keeps, the code points whose
// mapping changed after the system's ICU, and the forbidden code points found after mapping.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/url/url.hpp"
#include "shell/url/printable.hpp"

namespace {

struct HostCase {
    std::string input;
    std::optional<std::string> hostname;  // absent: the URL must fail
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << shell::url::testing_support::printable(c.input, 60); }

class DomainToAscii : public testing::TestWithParam<HostCase> {};

TEST_P(DomainToAscii, GivesTheStandardsHost) {
    const HostCase& c = GetParam();
    const auto url = shell::url::parse(c.input);
    ASSERT_EQ(url.has_value(), c.hostname.has_value()) << c.input;
    if (url) {
        EXPECT_EQ(url->hostname(), *c.hostname) << c.input;
    }
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

const std::string long_label = "\xC3\xB1" + std::string(50, 'a');  // "ñ" + 50 × "a"
const std::string long_label_ascii = "xn--" + std::string(50, 'a') + "-xye";

INSTANTIATE_TEST_SUITE_P(
    Symbols, DomainToAscii,
    testing::Values(
        // Valid in UTS #46 though IDNA2008 disallows them.
        HostCase{"https://\xE2\x98\x83.net/", "xn--n3h.net"},       // ☃
        HostCase{"https://\xF0\x9F\x92\xA9.la/", "xn--ls8h.la"},    // 💩
        HostCase{"https://\xEF\xBF\xBD.la/", std::nullopt},         // U+FFFD stays disallowed
        HostCase{"https://a\xEF\xB7\x90.la/", std::nullopt}));      // U+FDD0 too

INSTANTIATE_TEST_SUITE_P(
    Hyphens, DomainToAscii,
    testing::Values(
        // CheckHyphens is off: hyphens may lead, trail or stand third and fourth.
        HostCase{"https://-\xC3\xB1.com/", "xn----rga.com"},
        HostCase{"https://\xC3\xB1-.com/", "xn----qga.com"},
        HostCase{"https://ab--\xC3\xB1.com/", "xn--ab---jqa.com"},
        HostCase{"https://-\xE2\x98\x83.com/", "xn----1xp.com"},
        HostCase{"https://\xE2\x98\x83-.com/", "xn----0xp.com"},
        HostCase{"https://-ab-.com/", "-ab-.com"},
        HostCase{"https://-\xEF\xBF\xBD.com/", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    Checks, DomainToAscii,
    testing::Values(
        // CheckBidi: a left-to-right label may not hold right-to-left letters, and once one
        // label is right-to-left, every label of the name is held to the Bidi rule, ASCII
        // labels too ("1a" may not start with a digit there).
        HostCase{"https://a\xD7\x90.com/", std::nullopt},
        HostCase{"https://\xD7\x90\xD7\x91.com/", "xn--4dbc.com"},
        HostCase{"https://\xD7\xA7.1a/", std::nullopt},
        HostCase{"https://\xC3\xB1.1a/", "xn--ida.1a"},
        HostCase{"https://\xC3\xB1.\xD9\xA1/", std::nullopt},
        // CheckJoiners: ZWNJ only after a virama or between joining letters.
        HostCase{"https://a\xE2\x80\x8C" "b.com/", std::nullopt},
        HostCase{"https://\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8C\xE0\xA4\xB7.in/", "xn--11b2ezcs70k.in"},
        // Mapping: case, width and the ideographic full stop.
        HostCase{"https://\xEF\xBC\xA8\xEF\xBD\x85\xEF\xBD\x8C\xEF\xBD\x8C\xEF\xBD\x8F\xE3\x80\x82"
                 "COM/",
                 "hello.com"}));

INSTANTIATE_TEST_SUITE_P(
    NewerUnicode, DomainToAscii,
    testing::Values(
        // Mapped or ignored since Unicode 15.1, refused by ICU 72's own table; several in one
        // name, between other non-ASCII code points.
        HostCase{"https://\xE1\x82\xA0/", "xn--rkj"},                             // U+10A0 to U+2D00
        HostCase{"https://a\xE3\x85\xA4\xC3\xB1/", "xn--a-rga"},                   // U+3164 ignored
        HostCase{"https://a\xE1\xBA\x9E\xC3\xB1\xE1\xBA\x9E/", "xn--a-qfaa5e"},  // U+1E9E to U+00DF
        HostCase{"https://\xF0\xAF\xA1\xA8.\xE2\x82\xB0/", "xn--snl.xn--pzg"}));  // U+2F868 to U+36FC by NFC

INSTANTIATE_TEST_SUITE_P(
    Lengths, DomainToAscii,
    testing::Values(
        // VerifyDnsLength is off: no limit on the whole name, ASCII or not.
        HostCase{"https://" + repeat(std::string(60, 'A') + ".", 6) + "com/",
                 repeat(std::string(60, 'a') + ".", 6) + "com"},
        HostCase{"https://" + repeat(long_label + ".", 6) + "com/", repeat(long_label_ascii + ".", 6) + "com"},
        HostCase{"https://" + std::string(300, 'x') + "/", std::string(300, 'x')},
        // Names of thousands of bytes: every label converted, whatever separator ends it, and
        // the Bidi rule across the whole name.
        HostCase{"https://" + repeat("\xC3\xB1.", 600) + "com/", repeat("xn--ida.", 600) + "com"},
        HostCase{"https://" + repeat("\xC3\xB1\xE3\x80\x82", 600) + "1a/", repeat("xn--ida.", 600) + "1a"},
        HostCase{"https://\xD7\xA7." + repeat("\xC3\xB1.", 600) + "1a/", std::nullopt},
        HostCase{"https://1a." + repeat("\xC3\xB1.", 600) + "\xD7\xA7/", std::nullopt},
        HostCase{"https://\xD7\xA7." + repeat("\xC3\xB1.", 600) + "b/", "xn--seb." + repeat("xn--ida.", 600) + "b"}));

struct FailureCase {
    const char* input;
    shell::url::ParseFailure failure;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << shell::url::testing_support::printable(c.input); }

class FailureKind : public testing::TestWithParam<FailureCase> {};

TEST_P(FailureKind, NamesTheStandardsError) {
    const FailureCase& c = GetParam();
    const auto result = shell::url::parse_or_error(c.input);
    ASSERT_FALSE(result.ok()) << c.input;
    EXPECT_EQ(result.error().failure, c.failure) << c.input << ": " << result.error().debug_text();
    EXPECT_NE(result.error().debug_text().find(shell::url::failure_name(c.failure)), std::string::npos);
}

using shell::url::ParseFailure;

INSTANTIATE_TEST_SUITE_P(
    Table, FailureKind,
    testing::Values(
        FailureCase{"index.html", ParseFailure::MissingSchemeNonRelativeUrl},
        FailureCase{"https://", ParseFailure::HostMissing},
        FailureCase{"https://user@/", ParseFailure::HostMissing},
        FailureCase{"https://norvela.com:65536/", ParseFailure::PortOutOfRange},
        FailureCase{"https://norvela.com:44a/", ParseFailure::PortInvalid},
        FailureCase{"https://norvela com/", ParseFailure::DomainInvalidCodePoint},
        FailureCase{"https://norvela%25.com/", ParseFailure::DomainInvalidCodePoint},
        FailureCase{"https://\xEF\xBC\x85\xC3\xB1/", ParseFailure::DomainInvalidCodePoint},  // U+FF05 to "%"
        FailureCase{"https://\xC3\xB1\xC2\xA0/", ParseFailure::DomainInvalidCodePoint},       // U+00A0 to " "
        FailureCase{"https://\xEF\xBF\xBD/", ParseFailure::DomainToAscii},
        FailureCase{"qel://a<b/", ParseFailure::HostInvalidCodePoint},
        FailureCase{"https://1.2.3.4.5/", ParseFailure::Ipv4TooManyParts},
        FailureCase{"https://1.2.x.4/", ParseFailure::Ipv4NonNumericPart},
        FailureCase{"https://256.0.0.1/", ParseFailure::Ipv4OutOfRangePart},
        FailureCase{"https://4294967296/", ParseFailure::Ipv4OutOfRangePart},
        FailureCase{"https://[::1/", ParseFailure::Ipv6Unclosed},
        FailureCase{"https://[:1]/", ParseFailure::Ipv6InvalidCompression},
        FailureCase{"https://[1:2:3:4:5:6:7:8:9]/", ParseFailure::Ipv6TooManyPieces},
        FailureCase{"https://[1::2::3]/", ParseFailure::Ipv6MultipleCompression},
        FailureCase{"https://[1:g::]/", ParseFailure::Ipv6InvalidCodePoint},
        FailureCase{"https://[1:2:3]/", ParseFailure::Ipv6TooFewPieces},
        FailureCase{"https://[1:2:3:4:5:6:7:1.2.3.4]/", ParseFailure::Ipv4InIpv6TooManyPieces},
        FailureCase{"https://[::1.2..3]/", ParseFailure::Ipv4InIpv6InvalidCodePoint},
        FailureCase{"https://[::1.2.3.256]/", ParseFailure::Ipv4InIpv6OutOfRangePart},
        FailureCase{"https://[::1.2.3]/", ParseFailure::Ipv4InIpv6TooFewParts}));

TEST(FailureKind, AnInvalidBaseFailsTheWholeParse) {
    const auto result = shell::url::parse_or_error("app", std::string_view("not a url"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().failure, ParseFailure::InvalidBase);
    EXPECT_FALSE(shell::url::parse("https://norvela.com/", std::string_view("")).has_value());
}

TEST(FailureKind, DebugTextLeavesTheInputOut) {
    const auto result = shell::url::parse_or_error("https://user:hunter2@:1/");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().debug_text().find("hunter2"), std::string::npos);
}

}  // namespace
