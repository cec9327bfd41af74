// The real qel on a desktop whose portal says it prefers dark, then light, then dark again, then
// nothing, while qel runs: the page's prefers-color-scheme and the window's theme variant (which
// the window manager draws the title bar from) follow each change, without a reload. The desktop
// portal is the test's own, on the world's session bus; both versions of its Settings interface
// are played (1, Debian 12's, with Read only; 2 with ReadOne).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/settings_portal.hpp"
#include "e2e/window_e2e_support.hpp"

namespace qel::e2e::window {
namespace {

// Reports whether the page matches prefers-color-scheme: dark at its load and at each change.
constexpr const char* kSchemePage = R"(<!doctype html><title>agenda</title><body><script>
const dark = matchMedia('(prefers-color-scheme: dark)');
const report = (when) => fetch('/report?name=scheme', {method: 'POST',
  body: when + ' ' + (dark.matches ? 'dark' : 'light')});
addEventListener('load', () => report('load'));
dark.addEventListener('change', () => report('change'));
</script></body>)";

// The window's _GTK_THEME_VARIANT as xprop prints it ("" when the window has none).
std::string theme_variant(World& world, unsigned long window) {
    const auto log = artefact_directory() / "color-scheme-xprop.log";
    run_command({"/usr/bin/xprop", "-display", world.display().name(), "-id", std::to_string(window),
                 "_GTK_THEME_VARIANT"},
                log);
    const std::string text = read_file(log);
    const auto quote = text.find('"');
    if (quote == std::string::npos) return "";
    return text.substr(quote + 1, text.rfind('"') - quote - 1);
}

class DesktopColorScheme : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(DesktopColorScheme, PageAndWindowFollowTheDesktopLive) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kSchemePage));
    // The portal's name is the test's before qel (or anything it starts) can have the bus start
    // the real portal.
    std::string error;
    auto portal = SettingsPortal::start(world->session_bus().address(), GetParam(), 1, error);
    ASSERT_TRUE(portal) << error;

    const TestUser user = TestUser::make(*world);
    RunningQel qel(*world, user);
    // Dark from the first load on: the answer came before the page.
    const auto first = world->server().wait_for_report("scheme", 60s);
    ASSERT_TRUE(first) << qel.stderr_text();
    EXPECT_EQ(*first, "load dark");
    const auto window = world->display().wait_for_window(qel.process().pid(), 20s);
    ASSERT_TRUE(window);
    std::string variant;
    const auto variant_becomes = [&](const std::string& expected) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while ((variant = theme_variant(*world, window->id)) != expected &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(100ms);
        }
        return variant == expected;
    };
    EXPECT_TRUE(variant_becomes("dark")) << variant;

    struct Change {
        std::uint32_t color_scheme;
        const char* page;     // what the page reports
        const char* variant;  // the window's theme variant
    };
    const Change changes[] = {
        {2, "change light", ""},  // prefer light
        {1, "change dark", "dark"},
        {0, "change light", ""},  // no preference: GTK's own, light here
    };
    std::size_t reports = 1;
    for (const Change& change : changes) {
        SCOPED_TRACE("color-scheme " + std::to_string(change.color_scheme));
        portal->set_color_scheme(change.color_scheme);
        const auto seen = world->server().wait_for_report("scheme", 20s, ++reports);
        ASSERT_TRUE(seen) << qel.stderr_text();
        EXPECT_EQ(*seen, change.page);
        EXPECT_TRUE(variant_becomes(change.variant)) << variant;
    }

    // No reload: one request for the page, one load.
    const auto requests = world->server().requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const Request& request) { return request.path == "/app"; }),
              1);
    const auto scheme_reports = world->server().reports("scheme");
    EXPECT_EQ(std::count_if(scheme_reports.begin(), scheme_reports.end(),
                            [](const std::string& report) { return report.starts_with("load"); }),
              1);
    // qel itself read the value with the interface's own method.
    std::vector<std::string> reads;
    for (const auto& call : portal->calls()) {
        if (call.pid == qel.process().pid()) reads.push_back(call.method);
    }
    EXPECT_EQ(reads, std::vector<std::string>{GetParam() >= 2 ? "ReadOne" : "Read"});
    EXPECT_EQ(qel.stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(PortalVersions, DesktopColorScheme, ::testing::Values(1u, 2u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& version) {
                             return "Version" + std::to_string(version.param);
                         });

}  // namespace
}  // namespace qel::e2e::window
