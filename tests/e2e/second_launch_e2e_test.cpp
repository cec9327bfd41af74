// A second launch of qel by the same user while the first runs: it ends with 0 without a window
// or an engine of its own, and the first one goes on with its data folder to itself. On the same
// session bus the first is activated and raises its window (with the launch's startup
// notification id, as a desktop's launcher gives it); without a session bus the data folder's
// lock turns the second away with one line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/window_e2e_support.hpp"
#include "e2e/x_desktop_probe.hpp"

namespace qel::e2e::window {
namespace {

using ::testing::HasSubstr;

// Counts its loads in its storage and reports them with what it found there.
constexpr const char* kAppPage = R"(<!doctype html><title>agenda</title>
<body style="background:#1e6b52"><script>
addEventListener('load', () => {
  const loads = Number(localStorage.getItem('loads') || 0) + 1;
  localStorage.setItem('loads', String(loads));
  fetch('/report?name=loaded', {method: 'POST', body: JSON.stringify({loads: loads,
    cookie: document.cookie})});
});
</script></body>)";

Response app_page(const Request&) {
    return Response{.status = 200,
                    .content_type = "text/html; charset=utf-8",
                    .body = kAppPage,
                    .headers = {{"Set-Cookie", "visit=1; Max-Age=86400; Secure; Path=/"}}};
}

class SecondLaunch : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        if (IsSkipped()) return;
        world_->server().route("/app", app_page);
    }

    // The windows of `pid` that are shown (GTK also has an unmapped leader window).
    [[nodiscard]] std::size_t shown_windows(pid_t pid) {
        std::size_t shown = 0;
        for (const unsigned long id : world_->display().windows_of(pid)) {
            const auto window = world_->display().read_window(id);
            if (window && window->viewable) ++shown;
        }
        return shown;
    }

    [[nodiscard]] long page_requests() {
        const auto requests = world_->server().requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const Request& request) { return request.path == "/app"; });
    }

    // After the first run is closed: a run of its own finds everything the first one stored.
    void expect_stored_data_whole() {
        RunningQel next(*world_, user_);
        const auto report = world_->server().wait_for_report("loaded", 60s, 2);
        ASSERT_TRUE(report) << next.stderr_text();
        EXPECT_THAT(*report, HasSubstr(R"("loads":2)"));
        EXPECT_THAT(*report, HasSubstr(R"("cookie":"visit=1")"));
    }
};

TEST_F(SecondLaunch, OnTheSameSessionBusRaisesTheRunningWindowAndEnds) {
    std::optional<RunningQel> first(std::in_place, *world_, user_);
    ASSERT_TRUE(world_->server().wait_for_report("loaded", 60s)) << first->stderr_text();
    const auto window = world_->display().wait_for_window(first->process().pid(), 20s);
    ASSERT_TRUE(window);
    // The user worked in the window, then turned to another program.
    ASSERT_EQ(xdotool(*world_, {"mousemove", "--window", std::to_string(window->id), "100", "100",
                                "click", "1"},
                      "second-launch-click.log")
                  .code,
              0);
    XDesktopProbe x(world_->display().name());
    ASSERT_TRUE(x.open());
    x.focus_nothing();
    // Launched as a desktop's launcher does it for an entry with StartupNotify: with a startup
    // notification id that carries the time of the click, and waiting for the launch's end.
    x.watch_startup_notification();
    const std::string startup_id = "qel-e2e-second-launch_TIME" + std::to_string(x.server_time());
    Environment environment = user_.environment(*world_);
    environment["DESKTOP_STARTUP_ID"] = startup_id;

    ChildProcess second = start_program(user_, QEL_BINARY, {}, environment);
    const auto ended = second.wait_for_exit(30s);
    ASSERT_TRUE(ended) << "the second launch still runs";
    EXPECT_EQ(ended->code, 0) << ended->describe();
    EXPECT_EQ(second.stderr_text(), "");
    EXPECT_EQ(second.stdout_text(), "");

    // The first one runs on, its window raised and focused, and is still the only one. It took
    // the launch over: it tells the launcher that the launch is complete.
    EXPECT_TRUE(eventually([&] { return x.focused_window() == window->id; }, 20s))
        << "focus on " << x.focused_window() << ", qel's window is " << window->id;
    std::vector<std::string> messages;
    EXPECT_TRUE(eventually(
        [&] {
            messages = x.startup_messages();
            // The id may be quoted.
            return std::find(messages.begin(), messages.end(), "remove: ID=" + startup_id) !=
                       messages.end() ||
                   std::find(messages.begin(), messages.end(),
                             "remove: ID=\"" + startup_id + "\"") != messages.end();
        },
        20s))
        << ::testing::PrintToString(messages);
    EXPECT_FALSE(first->process().wait_for_exit(0ms));
    EXPECT_EQ(shown_windows(first->process().pid()), 1u);
    EXPECT_EQ(page_requests(), 1);

    world_->display().request_close(window->id);
    const auto closed = first->process().wait_for_exit(30s);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->code, 0);
    EXPECT_EQ(first->stderr_text(), "");
    first.reset();
    expect_stored_data_whole();
}

TEST_F(SecondLaunch, WithoutASessionBusTheDataFolderLockTurnsItAway) {
    Environment environment = user_.environment(*world_);
    environment.erase("DBUS_SESSION_BUS_ADDRESS");
    environment["NO_AT_BRIDGE"] = "1";
    std::optional<RunningQel> first(std::in_place, user_, environment);
    ASSERT_TRUE(world_->server().wait_for_report("loaded", 60s)) << first->stderr_text();
    const auto window = world_->display().wait_for_window(first->process().pid(), 20s);
    ASSERT_TRUE(window);

    ChildProcess second = start_program(user_, QEL_BINARY, {}, environment);
    const auto ended = second.wait_for_exit(30s);
    ASSERT_TRUE(ended) << "the second launch still runs";
    EXPECT_EQ(ended->code, 0) << ended->describe();
    EXPECT_EQ(second.stderr_text(), "qel is already running: its data folder \"" +
                                        (user_.data_home() / "com.norvela.desktop").string() +
                                        "\" is in use\n");
    EXPECT_EQ(second.stdout_text(), "");

    EXPECT_FALSE(first->process().wait_for_exit(0ms));
    EXPECT_EQ(shown_windows(first->process().pid()), 1u);
    EXPECT_EQ(page_requests(), 1);

    world_->display().request_close(window->id);
    const auto closed = first->process().wait_for_exit(30s);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->code, 0);
    first.reset();
    expect_stored_data_whole();
}

}  // namespace
}  // namespace qel::e2e::window
