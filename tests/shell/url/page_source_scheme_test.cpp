// What the page-source rule needs from the parser: whether a text parses as an absolute URL
// (with no base) and, when it does, its scheme. http/https make an external address, any other
// scheme a custom-protocol address, and a text that does not parse an app path.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/url/url.hpp"
#include "shell/url/printable.hpp"

namespace {

struct SchemeCase {
    const char* text;
    std::optional<std::string> scheme;  // absent: the text does not parse
};

void PrintTo(const SchemeCase& c, std::ostream* os) { *os << shell::url::testing_support::printable(c.text); }

class PageSourceScheme : public testing::TestWithParam<SchemeCase> {};

TEST_P(PageSourceScheme, ParsesWithoutBase) {
    const SchemeCase& c = GetParam();
    const auto url = shell::url::parse(c.text);
    ASSERT_EQ(url.has_value(), c.scheme.has_value()) << c.text;
    if (url) {
        EXPECT_EQ(url->scheme(), *c.scheme) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageSourceScheme,
    testing::Values(
        SchemeCase{"https://norvela.com/app", "https"},
        SchemeCase{"HTTP://norvela.com/", "http"},  // schemes are lower-cased
        SchemeCase{"  https://norvela.com/app\n", "https"},
        SchemeCase{"https:norvela.com", "https"},   // special schemes need no slashes
        SchemeCase{"qel://localhost/index.html", "qel"},
        SchemeCase{"web+agenda:today", "web+agenda"},
        SchemeCase{"about:blank", "about"},
        SchemeCase{"c:/pages/index.html", "c"},     // a drive letter reads as a scheme
        SchemeCase{"index.html", std::nullopt},
        SchemeCase{"pages/index.html", std::nullopt},
        SchemeCase{"/app", std::nullopt},
        SchemeCase{"", std::nullopt},
        SchemeCase{"1http://norvela.com/", std::nullopt},  // a scheme starts with a letter
        SchemeCase{"https://", std::nullopt},              // special URLs need a host
        SchemeCase{"https://norvela.com:99999/", std::nullopt}));

TEST(PageSourceScheme, FrontendAndPageAddressesKeepTheirParts) {
    const auto page = shell::url::parse("https://norvela.com/app");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->href(), "https://norvela.com/app");
    EXPECT_EQ(page->pathname(), "/app");
    EXPECT_FALSE(page->query().has_value());
    EXPECT_FALSE(page->fragment().has_value());
    EXPECT_FALSE(page->port_number().has_value());

    const auto frontend = shell::url::parse("https://norvela.com/");
    ASSERT_TRUE(frontend);
    EXPECT_EQ(frontend->serialized_host(), "norvela.com");
    EXPECT_EQ(frontend->pathname(), "/");
    // An app path resolves against the base address.
    EXPECT_EQ(shell::url::parse("today.html", &*frontend)->href(), "https://norvela.com/today.html");
}

}  // namespace
