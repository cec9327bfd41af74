// The real qel when the web process that shows its page dies (as the out-of-memory killer or a
// crash ends it): the window loads its page again, with everything the page had stored, and a
// page whose process keeps dying ends on the shell's page instead of a loop.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

#include "e2e/window_e2e_support.hpp"

namespace qel::e2e::window {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// Reports what it found in its storage and how many times it was loaded, then stores a value.
constexpr const char* kAppPage = R"(<!doctype html><title>agenda</title>
<body style="background:#1e6b52"><script>
addEventListener('load', () => {
  const found = localStorage.getItem('qel-e2e');
  const loads = Number(localStorage.getItem('loads') || 0) + 1;
  localStorage.setItem('loads', String(loads));
  localStorage.setItem('qel-e2e', 'stored before the crash');
  fetch('/report?name=loaded', {method: 'POST', body: JSON.stringify({stored: found, loads: loads})});
});
</script></body>)";

class WebProcess : public WindowTest {
protected:
    WebProcess() : WindowTest(kAppPage) {}

    // Waits for the `count`-th load of the app page.
    std::optional<std::string> loaded(RunningQel& qel, std::size_t count) {
        auto report = world_->server().wait_for_report("loaded", 30s, count);
        if (!report) ADD_FAILURE() << "no load " << count << "; qel stderr:\n" << qel.stderr_text();
        return report;
    }

    // Kills the web processes once there is one.
    void kill_web_process(RunningQel& qel) {
        for (int i = 0; i < 100 && kill_web_processes(qel.process().pid()) == 0; ++i) {
            std::this_thread::sleep_for(100ms);
        }
    }

};

TEST_F(WebProcess, AKilledWebProcessLoadsThePageAgainWithItsStoredData) {
    RunningQel qel(*world_, user_);
    ASSERT_TRUE(loaded(qel, 1));
    kill_web_process(qel);
    const auto killed = std::chrono::steady_clock::now();
    const auto again = loaded(qel, 2);
    ASSERT_TRUE(again);
    std::printf("the app page was loaded again %lld ms after its web process was killed\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - killed).count()));
    EXPECT_THAT(*again, HasSubstr(R"("stored":"stored before the crash")"));
    EXPECT_THAT(*again, HasSubstr(R"("loads":2)"));
    const std::string text = qel.stderr_text();
    EXPECT_EQ(text, "window \"main\": the web process crashed; loading the page again\n");
}

constexpr const char* kCrashLines =
    "window \"main\": the web process crashed; loading the page again\n"
    "window \"main\": the web process crashed; loading the page again in 2 s\n"
    "window \"main\": the web process crashed, 3 times within a minute; showing an error page\n";

TEST_F(WebProcess, APageThatKeepsDyingEndsOnTheShellPageWithAReloadButton) {
    RunningQel qel(*world_, user_);
    ASSERT_TRUE(loaded(qel, 1));
    kill_web_process(qel);  // loaded again at once
    ASSERT_TRUE(loaded(qel, 2));
    kill_web_process(qel);  // loaded again after a pause
    ASSERT_TRUE(loaded(qel, 3));
    kill_web_process(qel);  // the third time within a minute: the shell's page
    const auto window = world_->display().wait_for_window(qel.process().pid(), 10s);
    ASSERT_TRUE(window);
    const std::string text = wait_for_text(*world_, window->id, "s’est arrêtée", 20s);
    EXPECT_THAT(text, HasSubstr("La page de norvela.com s’est arrêtée"));
    EXPECT_THAT(text, HasSubstr("3 fois en moins d’une minute"));
    EXPECT_THAT(text, HasSubstr("Recharger"));
    EXPECT_TRUE(world_->display().screenshot(artefact_directory() / "qel-crashing-page.png"));
    // One line per death, each whole.
    EXPECT_EQ(qel.stderr_text(), kCrashLines);
    EXPECT_EQ(world_->server().reports("loaded").size(), 3u);

    // The page's button (the first thing Tab reaches) loads the app page, data intact.
    ASSERT_EQ(xdotool(*world_, {"key", "Tab", "key", "Return"}, "window-reload.log").code, 0);
    const auto reloaded = loaded(qel, 4);
    ASSERT_TRUE(reloaded);
    EXPECT_THAT(*reloaded, HasSubstr(R"("stored":"stored before the crash")"));
}

// Where no web process can live (every one dies as it starts), the shell's page is not shown
// again and again: after the third death within a minute, the death of the process that was to
// show it waits out a minute, with one line, and nothing is loaded meanwhile.
TEST_F(WebProcess, AfterGivingUpADyingProcessIsNotReplacedAtOnce) {
    RunningQel qel(*world_, user_);
    // Each process is killed once it is up (its page loaded or shown): one killed while the
    // engine is still launching it ends the engine's own process.
    for (std::size_t load = 1; load <= 3; ++load) {
        ASSERT_TRUE(loaded(qel, load));
        kill_web_process(qel);
    }
    const auto window = world_->display().wait_for_window(qel.process().pid(), 10s);
    ASSERT_TRUE(window);
    ASSERT_THAT(wait_for_text(*world_, window->id, "s’est arrêtée", 20s), HasSubstr("s’est arrêtée"));
    kill_web_process(qel);  // the one that shows the shell's page
    ASSERT_TRUE(wait_for_stderr(qel, "crashed again", 30s)) << qel.stderr_text();
    const std::string log = qel.stderr_text();
    ASSERT_THAT(log, StartsWith(kCrashLines));
    EXPECT_THAT(log.substr(std::string_view(kCrashLines).size()),
                MatchesRegex("window \"main\": the web process crashed again; showing the error "
                             "page again in [0-9]+ s\n"));
}

}  // namespace
}  // namespace qel::e2e::window
