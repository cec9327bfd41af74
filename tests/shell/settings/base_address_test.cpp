#include "shell/settings/base_address.hpp"

#include <gtest/gtest.h>

#include "shell/settings/local_protocol.hpp"

namespace shell::settings {
namespace {

url::Url address(std::string_view text) {
    auto parsed = url::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(url::Url{});
}

TEST(BaseAddress, IsTheFrontendAddressWhenItIsOne) {
    FrontendSettings frontend{.frontend_address = FrontendAddress(address("https://norvela.com/"))};
    EXPECT_EQ(base_address(frontend).href(), "https://norvela.com/");
}

TEST(BaseAddress, IsTheLocalProtocolAddressOtherwise) {
    const FrontendSettings cases[] = {
        FrontendSettings{.frontend_address = std::nullopt},
        FrontendSettings{.frontend_address = FrontendAddress(std::filesystem::path("dist"))},
        FrontendSettings{.frontend_address =
                             FrontendAddress(std::vector<std::filesystem::path>{"a.html", "b.js"})},
        FrontendSettings{.frontend_address = FrontendAddress(std::vector<std::filesystem::path>{})},
    };
    for (const auto& frontend : cases) {
        EXPECT_EQ(base_address(frontend).href(), kLocalProtocolAddress);
    }
}

TEST(ResolveAppPath, IndexIsTheBaseItselfAndOtherPathsResolveAgainstIt) {
    const url::Url remote = address("https://norvela.com/");
    const url::Url local = address(kLocalProtocolAddress);
    const struct {
        const url::Url* base;
        const char* path;
        const char* expected;
    } cases[] = {
        {&remote, "index.html", "https://norvela.com/"},
        {&remote, "agenda", "https://norvela.com/agenda"},
        {&remote, "pages/about.html", "https://norvela.com/pages/about.html"},
        {&remote, "/index.html", "https://norvela.com/index.html"},
        {&local, "index.html", "qel://localhost/"},
        {&local, "settings.html", "qel://localhost/settings.html"},
    };
    for (const auto& c : cases) {
        const auto resolved = resolve_app_path(*c.base, c.path);
        ASSERT_TRUE(resolved.has_value()) << c.path;
        EXPECT_EQ(resolved->href(), c.expected) << c.path;
    }
}

}  // namespace
}  // namespace shell::settings
