// The real qel while its host cannot be reached (nothing listens on the host's port) or presents
// a certificate nobody signed: the window shows the shell's page naming the host and the reason,
// retries by itself after network failures until the app page is back with its stored data, and
// never retries past a refused certificate.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "e2e/window_e2e_support.hpp"

namespace qel::e2e::window {
namespace {

using ::testing::HasSubstr;

// Reports what it found in its storage, then stores a value. Served with `reload_on_key` set,
// it loads itself again when a key is pressed in it.
std::string app_page(bool reload_on_key = false) {
    const std::string reload =
        reload_on_key ? "addEventListener('keydown', () => location.reload());" : "";
    return R"(<!doctype html><title>agenda</title><body style="background:#1e6b52"><script>
addEventListener('load', () => {
  const found = localStorage.getItem('qel-e2e');
  localStorage.setItem('qel-e2e', 'kept while offline');
  fetch('/report?name=loaded', {method: 'POST', body: JSON.stringify({stored: found})});
  )" + reload + R"(
});
</script></body>)";
}

constexpr const char* kRefusedLine =
    "window \"main\": cannot reach norvela.com (connection refused); trying again by itself\n";

class Offline : public WindowTest {
protected:
    Offline() : WindowTest(app_page()) {}
    void TearDown() override {
        if (world_ == nullptr) return;
        // The next test finds the host as it was.
        world_->server().stop_listening();
        EXPECT_EQ(world_->server().listen_again(), std::nullopt);
    }

    // One run of qel that loads the app page and stores its value, closed as a user would.
    void store_a_value() {
        RunningQel qel(*world_, user_);
        ASSERT_TRUE(world_->server().wait_for_report("loaded", 60s)) << qel.stderr_text();
        const auto window = world_->display().wait_for_window(qel.process().pid(), 20s);
        ASSERT_TRUE(window);
        world_->display().request_close(window->id);
        ASSERT_TRUE(qel.process().wait_for_exit(30s));
    }

    unsigned long window_of(RunningQel& qel) {
        const auto window = world_->display().wait_for_window(qel.process().pid(), 20s);
        return window ? window->id : 0;
    }

    std::size_t app_requests() {
        std::size_t n = 0;
        for (const Request& request : world_->server().requests()) n += request.path == "/app";
        return n;
    }
};

TEST_F(Offline, AStartWithoutTheHostShowsTheShellPageThenTheAppByItself) {
    store_a_value();
    world_->server().stop_listening();
    RunningQel qel(*world_, user_);
    const unsigned long window = window_of(qel);
    ASSERT_NE(window, 0u);
    const std::string text = wait_for_text(*world_, window, "qel ne peut pas joindre norvela.com", 20s);
    EXPECT_THAT(text, HasSubstr("qel ne peut pas joindre norvela.com"));
    EXPECT_THAT(text, HasSubstr("Le serveur refuse la connexion"));
    EXPECT_THAT(text, HasSubstr("Réessayer maintenant"));
    EXPECT_TRUE(world_->display().screenshot(artefact_directory() / "qel-offline-page.png"));

    // Several retries fail meanwhile (after 2 s, then 4 s more), saying nothing more.
    std::this_thread::sleep_for(5s);
    ASSERT_EQ(world_->server().listen_again(), std::nullopt);
    const auto loaded = world_->server().wait_for_report("loaded", 30s, 2);
    ASSERT_TRUE(loaded) << qel.stderr_text();
    EXPECT_THAT(*loaded, HasSubstr(R"("stored":"kept while offline")"));
    EXPECT_EQ(qel.stderr_text(), kRefusedLine);
}

TEST_F(Offline, AReloadThatFailsWhileOfflineComesBackByItself) {
    world_->server().route("/app", serve_html(app_page(true)));
    RunningQel qel(*world_, user_);
    ASSERT_TRUE(world_->server().wait_for_report("loaded", 60s)) << qel.stderr_text();
    const unsigned long window = window_of(qel);
    ASSERT_NE(window, 0u);
    world_->server().stop_listening();
    // The page reloads itself now that the host is gone.
    ASSERT_EQ(xdotool(*world_, {"mousemove", "--window", std::to_string(window), "8", "8", "click",
                                "1", "key", "space"},
                      "offline-reload.log").code, 0);
    const std::string text = wait_for_text(*world_, window, "qel ne peut pas joindre norvela.com", 20s);
    EXPECT_THAT(text, HasSubstr("qel ne peut pas joindre norvela.com"));

    ASSERT_EQ(world_->server().listen_again(), std::nullopt);
    const auto loaded = world_->server().wait_for_report("loaded", 30s, 2);
    ASSERT_TRUE(loaded) << qel.stderr_text();
    EXPECT_THAT(*loaded, HasSubstr(R"("stored":"kept while offline")"));
    EXPECT_EQ(qel.stderr_text(), kRefusedLine);
}

TEST_F(Offline, ACertificateNobodySignedIsNamedAndNeverRetried) {
    world_->server().stop_listening();
    const auto& certificates = world_->certificates();
    ASSERT_EQ(world_->server().listen_again(
                  std::pair(certificates.untrusted_certificate, certificates.untrusted_key)),
              std::nullopt);
    RunningQel qel(*world_, user_);
    const unsigned long window = window_of(qel);
    ASSERT_NE(window, 0u);
    const std::string text = wait_for_text(*world_, window, "certificat", 20s);
    EXPECT_THAT(text, HasSubstr("La connexion à norvela.com n’est pas sûre"));
    EXPECT_THAT(text, HasSubstr("Le certificat de norvela.com est refusé : il n’est pas signé par "
                                "une autorité reconnue."));
    EXPECT_TRUE(world_->display().screenshot(artefact_directory() / "qel-certificate-page.png"));
    EXPECT_EQ(qel.stderr_text(),
              "window \"main\": the certificate of norvela.com is refused (unknown issuer); the "
              "page is not loaded\n");

    // With the right certificate back, a retry on a timer would now reach the server: none does.
    world_->server().stop_listening();
    ASSERT_EQ(world_->server().listen_again(), std::nullopt);
    std::this_thread::sleep_for(8s);
    EXPECT_EQ(app_requests(), 0u);
    EXPECT_EQ(count_lines_with(qel.stderr_text(), "window \"main\""), 1u) << qel.stderr_text();
}

TEST_F(Offline, AnErrorPageOfTheSiteIsTheSitesOwn) {
    world_->server().route("/app", [](const Request&) {
        return Response{.status = 500, .content_type = "text/html; charset=utf-8",
                        .body = "<!doctype html><title>500</title><body>panne du site<script>"
                                "fetch('/report?name=error-page', {method: 'POST', body: location.href});"
                                "</script></body>",
                        .headers = {}};
    });
    RunningQel qel(*world_, user_);
    ASSERT_TRUE(world_->server().wait_for_report("error-page", 60s)) << qel.stderr_text();
    const unsigned long window = window_of(qel);
    ASSERT_NE(window, 0u);
    EXPECT_THAT(wait_for_text(*world_, window, "panne du site", 20s), HasSubstr("panne du site"));
    std::this_thread::sleep_for(5s);
    EXPECT_EQ(app_requests(), 1u);
    EXPECT_EQ(qel.stderr_text(), "");
}

TEST_F(Offline, TheNetworkChangingRetriesAtOnce) {
    world_->server().stop_listening();
    RunningQel qel(*world_, user_);
    const unsigned long window = window_of(qel);
    ASSERT_NE(window, 0u);
    // The first failure's line: the retries by the clock come 2, 6 and 14 s after it, the next
    // one 30 s after it.
    ASSERT_TRUE(wait_for_stderr(qel, "cannot reach norvela.com", 30s)) << qel.stderr_text();
    const auto first_failure = std::chrono::steady_clock::now();
    ASSERT_THAT(wait_for_text(*world_, window, "qel ne peut pas joindre", 20s),
                HasSubstr("qel ne peut pas joindre"));
    std::this_thread::sleep_until(first_failure + 15s);
    ASSERT_EQ(world_->server().listen_again(), std::nullopt);
    const auto changed = std::chrono::steady_clock::now();
    // A default route appears (in the test's own network namespace), as when a network comes
    // up: GIO's monitor reports the network available.
    ASSERT_EQ(run_command({"/usr/sbin/ip", "route", "add", "default", "dev", "lo"},
                          artefact_directory() / "offline-route.log").code, 0);
    const auto loaded = world_->server().wait_for_report("loaded", 30s);
    run_command({"/usr/sbin/ip", "route", "del", "default", "dev", "lo"},
                artefact_directory() / "offline-route.log");
    ASSERT_TRUE(loaded) << qel.stderr_text();
    const auto waited = std::chrono::steady_clock::now() - changed;
    std::printf("the app page was back %lld ms after the network came up\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
    // Not a speed check: by the clock the page could not be back for another ten seconds or so.
    EXPECT_LT(waited, 6s) << "the page came back by the clock, not with the network";
    EXPECT_EQ(qel.stderr_text(), kRefusedLine);
}

}  // namespace
}  // namespace qel::e2e::window
