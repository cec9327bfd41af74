// The harness itself: inside the sandbox a plain WebKitGTK view reaches the maker's host name
// over HTTPS through the test server and the trusted test CA, and a certificate that does not
// name the host is still refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "e2e/harness/accessibility.hpp"
#include "e2e/harness/world.hpp"

namespace {

using namespace std::chrono_literals;
using qel::e2e::serve_html;

constexpr const char* kReportingPage = R"(<!doctype html><title>probe page</title><script>
addEventListener('load', () => fetch('/report?name=loaded', {method: 'POST',
  body: location.href + ' secure=' + isSecureContext}));
</script>)";

TEST(Harness, WebviewLoadsTheMakersHostOverTrustedHttps) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kReportingPage));
    const auto user = qel::e2e::TestUser::make(*world);
    auto probe = qel::e2e::start_program(user, QEL_E2E_PROBE, {"https://norvela.com/app"},
                                         user.environment(*world));
    const auto report = world->server().wait_for_report("loaded", 60s);
    ASSERT_TRUE(report) << probe.stdout_text() << probe.stderr_text();
    EXPECT_EQ(*report, "https://norvela.com/app secure=true");
    const auto window = world->display().wait_for_window(probe.pid(), 10s);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title, "probe");
    EXPECT_EQ(probe.stop(SIGTERM, 10s).signal, SIGTERM);
}

TEST(Harness, CertificateForAnotherNameIsRefused) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kReportingPage));
    const auto user = qel::e2e::TestUser::make(*world);
    // The server certificate names norvela.com and 127.0.0.1, not "localhost".
    auto probe = qel::e2e::start_program(user, QEL_E2E_PROBE, {"https://localhost/app"},
                                         user.environment(*world));
    std::string out;
    for (int i = 0; i < 300 && out.find("load-failed") == std::string::npos; ++i) {
        std::this_thread::sleep_for(100ms);
        out = probe.stdout_text();
    }
    EXPECT_THAT(out, ::testing::HasSubstr("load-failed: https://localhost/app"));
    EXPECT_TRUE(world->server().reports("loaded").empty());
    probe.stop(SIGTERM, 10s);
}

// The accessibility harness finds a program's window and button by role and name, and pressing
// the button reaches the program's own handler.
TEST(Harness, AccessibilityBusReadsAndPressesAProgramsWidgets) {
    QEL_E2E_WORLD_OR_SKIP(world);
    std::string why_not;
    auto* accessibility = qel::e2e::Accessibility::get(*world, why_not);
    ASSERT_NE(accessibility, nullptr) << why_not;
    world->server().reset();
    world->server().route("/app", serve_html(kReportingPage));
    const auto user = qel::e2e::TestUser::make(*world);
    auto probe = qel::e2e::start_program(user, QEL_E2E_PROBE,
                                         {"https://norvela.com/app", "Appuyer ici"},
                                         user.environment(*world));
    EXPECT_EQ(accessibility->wait_for(probe.pid(), "frame", "probe", 30s), "probe")
        << qel::e2e::describe(accessibility->widgets(probe.pid()));
    EXPECT_FALSE(accessibility->wait_for(probe.pid(), "push button", "Absent", 500ms));
    std::string why;
    ASSERT_TRUE(accessibility->press(probe.pid(), "push button", "Appuyer", 10s, why)) << why;
    std::string out;
    for (int i = 0; i < 100 && out.find("pressed") == std::string::npos; ++i) {
        std::this_thread::sleep_for(100ms);
        out = probe.stdout_text();
    }
    EXPECT_THAT(out, ::testing::HasSubstr("pressed"));
    probe.stop(SIGTERM, 10s);
}

}  // namespace
