#include "shell/settings/page_source.hpp"

#include <gtest/gtest.h>

namespace shell::settings {
namespace {

enum class Kind { External, AppPath, Custom };

Kind kind_of(const PageSource& source) {
    if (std::holds_alternative<ExternalUrl>(source)) return Kind::External;
    if (std::holds_alternative<CustomProtocolUrl>(source)) return Kind::Custom;
    return Kind::AppPath;
}

TEST(PageSourceFromText, TellsTheKindByWhatTheTextParsesAs) {
    const struct {
        const char* text;
        Kind kind;
    } cases[] = {
        {"https://norvela.com/app", Kind::External},
        {"http://127.0.0.1:8080/", Kind::External},
        {"HTTPS://Norvela.COM/app", Kind::External},  // the parsed scheme is "https"
        {"httpx://norvela.com/", Kind::Custom},
        {"qel://localhost/index.html", Kind::Custom},
        {"file:///tmp/page.html", Kind::Custom},
        {"data:text/html,hi", Kind::Custom},
        {"index.html", Kind::AppPath},
        {"pages/about.html", Kind::AppPath},
        {"/absolute/path.html", Kind::AppPath},
        {"https://", Kind::AppPath},  // a special scheme without a host does not parse
        {"", Kind::AppPath},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kind_of(page_source_from_text(c.text)), c.kind) << c.text;
    }
}

TEST(PageSourceFromText, KeepsTheParsedAddressOrTheTextAsGiven) {
    const PageSource external = page_source_from_text("https://norvela.com/app?x=1");
    ASSERT_TRUE(std::holds_alternative<ExternalUrl>(external));
    EXPECT_EQ(std::get<ExternalUrl>(external).url.href(), "https://norvela.com/app?x=1");

    const PageSource path = page_source_from_text("sub dir/page.html");
    ASSERT_TRUE(std::holds_alternative<AppPath>(path));
    EXPECT_EQ(std::get<AppPath>(path).path, "sub dir/page.html");
}

}  // namespace
}  // namespace shell::settings
