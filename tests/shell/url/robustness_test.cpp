// Any byte string ends in a URL or a failure. Where a URL comes out it is well-formed: ASCII,
// and parsing its serialisation gives it back unchanged.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "shell/url/url.hpp"
#include "shell/url/printable.hpp"

namespace {

using shell::url::parse;
using shell::url::Url;

bool is_ascii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// A parsed URL must serialise to ASCII text that parses back to the same URL.
void expect_well_formed(const std::optional<Url>& url, std::string_view input) {
    if (!url) return;
    const std::string href = url->href();
    const std::string shown(input.substr(0, 200));
    EXPECT_TRUE(is_ascii(href)) << shown << " -> " << href;
    const auto again = parse(href);
    ASSERT_TRUE(again.has_value()) << shown << " -> " << href;
    EXPECT_EQ(again->href(), href) << shown;
}

// Random inputs drawn mostly from the characters the parser gives meaning to, so that they reach
// deep states, mixed with arbitrary bytes.
std::string random_input(std::mt19937& rng) {
    static constexpr std::string_view pieces[] = {
        "http:", "https:", "file:", "qel:", "//", "/", "\\", "?", "#", "@", ":", "[", "]", ".", "..",
        "%2e", "%", "%41", "%ff", "0x", "1", "255", "256", "a", "Z", "C:", "c|", "xn--", "-", " ",
        "\t", "\n", std::string_view("\0", 1), "\x7f", "\xC3\xB1", "\xE2\x98\x83", "\xEF\xBF\xBD",
        "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE3\x80\x82", "\xFF", "localhost", "::",
        "1.2.3.4", "\xE2\x80\x8C", "\xD7\x90", "\xEF\xBC\x85",
    };
    std::uniform_int_distribution<int> count(0, 24);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> coin(0, 9);
    std::string out;
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
        if (coin(rng) == 0) out.push_back(static_cast<char>(byte(rng)));
        else out += pieces[pick(rng)];
    }
    return out;
}

TEST(Robustness, RandomInputsParseOrFailCleanly) {
    std::mt19937 rng(20261216);
    const auto base = parse("https://user:pw@norvela.com:8443/app/page?q=1#top");
    const auto file_base = parse("file:///C:/pages/index.html");
    const auto opaque_base = parse("qel:agenda?x");
    ASSERT_TRUE(base && file_base && opaque_base);
    for (int i = 0; i < 20000; ++i) {
        const std::string input = random_input(rng);
        expect_well_formed(parse(input), input);
        expect_well_formed(parse(input, &*base), input);
        expect_well_formed(parse(input, &*file_base), input);
        expect_well_formed(parse(input, &*opaque_base), input);
        if (HasFailure()) break;
    }
}

TEST(Robustness, EmbeddedNulIsAControlCharacter) {
    using namespace std::string_literals;
    EXPECT_EQ(parse("\0https://norvela.com/a\0b\0"s)->href(), "https://norvela.com/a%00b");
    EXPECT_EQ(parse("qel:a\0b?\0#\0x"s)->href(), "qel:a%00b?%00#%00x");
    EXPECT_FALSE(parse("https://norvela\0.com/"s).has_value());
    EXPECT_FALSE(parse("https://norvela%00.com/"s).has_value());
    EXPECT_FALSE(parse("qel://a\0b/"s).has_value());
}

struct Utf8Case {
    const char* input;
    const char* href;  // nullptr: failure
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << shell::url::testing_support::printable(c.input); }

class InvalidUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(InvalidUtf8, IsReadWithReplacementCharacters) {
    const Utf8Case& c = GetParam();
    const auto url = parse(c.input);
    if (!c.href) {
        EXPECT_FALSE(url.has_value()) << c.input;
        return;
    }
    ASSERT_TRUE(url.has_value()) << c.input;
    EXPECT_EQ(url->href(), c.href);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InvalidUtf8,
    testing::Values(
        Utf8Case{"https://x/\xFF", "https://x/%EF%BF%BD"},
        Utf8Case{"https://x/\xC0\xAF", "https://x/%EF%BF%BD%EF%BF%BD"},             // overlong
        Utf8Case{"https://x/\xED\xA0\x80", "https://x/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},  // surrogate
        Utf8Case{"https://x/\xF4\x90\x80\x80", "https://x/%EF%BF%BD%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
        Utf8Case{"https://x/\xE2\x82", "https://x/%EF%BF%BD"},  // cut short at the end
        Utf8Case{"https://x/\xE2\x82/a", "https://x/%EF%BF%BD/a"},
        Utf8Case{"https://x/?\xC3", "https://x/?%EF%BF%BD"},
        Utf8Case{"https://x/#\x80\xC3\xA9", "https://x/#%EF%BF%BD%C3%A9"},
        Utf8Case{"qel:\xFE", "qel:%EF%BF%BD"},
        Utf8Case{"https://\xFF/", nullptr},  // U+FFFD is no part of a domain
        Utf8Case{"https://%FF/", nullptr},
        Utf8Case{"qel://\xFF/", "qel://%EF%BF%BD/"},
        Utf8Case{"https://\xFF@x/", "https://%EF%BF%BD@x/"}));

TEST(Robustness, MebibyteInputs) {
    constexpr std::size_t mib = 1 << 20;
    const std::string path(mib, 'a');
    const auto long_path = parse("https://norvela.com/" + path);
    ASSERT_TRUE(long_path);
    EXPECT_EQ(long_path->pathname().size(), mib + 1);

    std::string dots;
    for (std::size_t i = 0; i < mib / 3; ++i) dots += "../";
    EXPECT_EQ(parse("https://norvela.com/a/b/" + dots + "c")->pathname(), "/c");

    const auto long_host = parse("https://" + std::string(mib, 'A') + "/");
    ASSERT_TRUE(long_host);
    EXPECT_EQ(long_host->hostname(), std::string(mib, 'a'));

    const auto ats = parse("https://" + std::string(mib, '@') + "x/");
    ASSERT_TRUE(ats);
    EXPECT_EQ(ats->hostname(), "x");

    // Inputs that must fail, or may: the parse ends either way.
    EXPECT_FALSE(parse("https://[" + std::string(mib, ':') + "]/").has_value());
    EXPECT_FALSE(parse("https://" + std::string(mib, '1') + "/").has_value());
    EXPECT_FALSE(parse("https://norvela.com:" + std::string(mib, '9') + "/").has_value());
    std::string non_ascii_host;
    for (std::size_t i = 0; i < mib / 2; ++i) non_ascii_host += "\xC3\xB1";
    expect_well_formed(parse("https://" + non_ascii_host + "/"), "long non-ASCII host");
    expect_well_formed(parse(std::string(mib, '\xFF')), "invalid UTF-8");
    expect_well_formed(parse(std::string(mib, ' ') + "qel:x" + std::string(mib, '\t')), "spaces");
}

}  // namespace
