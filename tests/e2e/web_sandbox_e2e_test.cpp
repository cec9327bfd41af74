// The real qel where bubblewrap cannot make the web process's sandbox: a `bwrap` that fails as it
// does where unprivileged user namespaces are restricted is bound over /usr/bin/bwrap in the
// test's mount namespace. qel finds out before WebKit does (which would end the process with a
// trap, or lose web process after web process without a session bus) and fails as any start-up
// failure does: one report, exit code 101, no page loaded. WebKit's own switch that turns its
// sandbox off is the user's choice: then qel tries nothing and says so.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <regex>

#include "e2e/window_e2e_support.hpp"

namespace qel::e2e::window {
namespace {

constexpr const char* kAppPage = R"(<!doctype html><title>agenda</title>
<script>addEventListener('load', () => fetch('/report?name=ready', {method: 'POST', body: '1'}));</script>)";

const std::string kRefusal = "bwrap: setting up uid map: Permission denied";

// A failing bubblewrap over the real one, in this test process's mount namespace, for the
// object's lifetime.
class FailingBubblewrap {
public:
    explicit FailingBubblewrap(World& world) {
        const auto folder = world.fresh_directory("bwrap");
        script_ = folder / "bwrap";
        std::ofstream(script_) << "#!/bin/sh\necho '" << kRefusal << "' >&2\nexit 1\n";
        ::chmod(script_.c_str(), 0755);
        if (::mount(script_.c_str(), kTarget, nullptr, MS_BIND, nullptr) < 0) {
            error_ = std::string("bind over ") + kTarget + ": " + std::strerror(errno);
        }
    }
    ~FailingBubblewrap() {
        if (error_.empty()) ::umount2(kTarget, 0);
    }
    FailingBubblewrap(const FailingBubblewrap&) = delete;
    FailingBubblewrap& operator=(const FailingBubblewrap&) = delete;
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    static constexpr const char* kTarget = "/usr/bin/bwrap";
    std::filesystem::path script_;
    std::string error_;
};

TEST(WebSandbox, BubblewrapThatCannotMakeTheSandboxEndsQelWithOneReport) {
    QEL_E2E_WORLD_OR_SKIP(world);
    FailingBubblewrap bwrap(*world);
    ASSERT_EQ(bwrap.error(), "");
    const std::regex report(
        "\nthread 'main' \\([0-9]+\\) failed at src/main.cpp:[0-9]+:[0-9]+:\n"
        "impossible de lancer qel: WebProcessSandbox\\(\"bubblewrap \\(/usr/bin/bwrap\\) cannot make "
        "the web process's sandbox: " + kRefusal + " \\(exit code 1\\)\"\\)\n"
        "note: run with `QEL_BACKTRACE=1` environment variable to display a backtrace\n");
    // With a session bus WebKit would first start its D-Bus proxy through bubblewrap (and end
    // with a trap when that fails); without one, the web process itself.
    for (const bool session_bus : {true, false}) {
        SCOPED_TRACE(session_bus ? "with a session bus" : "without a session bus");
        world->server().reset();
        world->server().route("/app", serve_html(kAppPage));
        const TestUser user = TestUser::make(*world);
        Environment environment = user.environment(*world);
        if (!session_bus) environment.erase("DBUS_SESSION_BUS_ADDRESS");
        RunningQel qel(user, environment);
        const auto ended = qel.process().wait_for_exit(60s);
        ASSERT_TRUE(ended) << "qel still runs: " << qel.stderr_text();
        EXPECT_EQ(ended->code, 101) << ended->describe() << "\n" << qel.stderr_text();
        EXPECT_TRUE(std::regex_match(qel.stderr_text(), report)) << qel.stderr_text();
        // Nothing was loaded: the report came before the first load.
        EXPECT_THAT(world->server().requests(), ::testing::IsEmpty());
    }
}

TEST(WebSandbox, WebKitsOwnSwitchSkipsTheTrialAndSaysSo) {
    QEL_E2E_WORLD_OR_SKIP(world);
    FailingBubblewrap bwrap(*world);
    ASSERT_EQ(bwrap.error(), "");
    world->server().reset();
    world->server().route("/app", serve_html(kAppPage));
    const TestUser user = TestUser::make(*world);
    Environment environment = user.environment(*world);
    environment["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1";
    RunningQel qel(user, environment);
    ASSERT_TRUE(world->server().wait_for_report("ready", 60s)) << qel.stderr_text();
    EXPECT_EQ(qel.stderr_text(),
              "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set: the web process runs without "
              "WebKit's sandbox; bubblewrap is not tried\n");
}

}  // namespace
}  // namespace qel::e2e::window
