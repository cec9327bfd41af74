// The real qel when its page asks for notifications: the request is put to the user in a bar
// above the page, pressed here through the accessibility bus as a screen reader or a test robot
// does; the answer holds for the next run (a refusal too) and navigator.permissions.query says
// the same; an allowed page's notifications reach the desktop's notification service (played by
// the test on the world's session bus) under qel's name, and clicking one runs the page's
// onclick and brings the window back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "e2e/harness/accessibility.hpp"
#include "e2e/notification_service.hpp"
#include "e2e/window_e2e_support.hpp"

namespace qel::e2e::window {
namespace {

using ::testing::Contains;

// Reports what it is allowed and shows a notification when it may; a click on the page (WebKit
// asks only from a user's gesture) asks when nobody has answered yet.
constexpr const char* kAppPage = R"(<!doctype html><title>agenda</title>
<body style="margin:0"><button id="ask" style="position:fixed;left:0;top:0;width:50%;height:100%">rappels</button>
<script>
function report(name, value) {
  return fetch('/report?name=' + name, {method: 'POST', body: JSON.stringify(value)});
}
function remind() {
  const shown = new Notification('Réunion d’équipe', {body: 'Dans 10 minutes, salle Verte'});
  shown.onclick = () => report('clicked', location.href);
}
async function state() {
  const query = (await navigator.permissions.query({name: 'notifications'})).state;
  return {permission: Notification.permission, query: query};
}
document.getElementById('ask').addEventListener('click', async () => {
  if (Notification.permission !== 'default') return;
  const answer = await Notification.requestPermission();
  await report('answer', {answer: answer, now: await state()});
  if (Notification.permission === 'granted') remind();
});
addEventListener('keydown', (event) => {
  if (event.key === 'n') location.assign('/app?next');
  else if (!['Control', 'Shift', 'Alt', 'Meta'].includes(event.key))
    report('key', {key: event.key, ctrl: event.ctrlKey, width: innerWidth});
});
addEventListener('load', async () => {
  await report('state', await state());
  if (Notification.permission === 'granted') remind();
});
</script></body>)";

constexpr const char* kQuestion = "norvela.com souhaite vous envoyer des notifications";

class Permissions : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        if (IsSkipped()) return;
        std::string why_not;
        accessibility_ = Accessibility::get(*world_, why_not);
        ASSERT_NE(accessibility_, nullptr) << why_not;
        // Owned before qel starts: WebKit looks for it once per process.
        notifications_ = NotificationService::start(world_->session_bus().address(), why_not);
        ASSERT_NE(notifications_, nullptr) << why_not;
        world_->server().route("/app", serve_html(kAppPage));
    }

    std::optional<std::string> report(const std::string& name, std::size_t count, RunningQel& qel) {
        auto body = world_->server().wait_for_report(name, 60s, count);
        if (!body) ADD_FAILURE() << "no report \"" << name << "\" #" << count << "; qel stderr:\n" << qel.stderr_text();
        return body;
    }

    // Closes the window as the desktop does and waits for qel to end.
    void close(RunningQel& qel) {
        const auto window = world_->display().wait_for_window(qel.process().pid(), 20s);
        ASSERT_TRUE(window);
        world_->display().request_close(window->id);
        const auto ended = qel.process().wait_for_exit(30s);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->code, 0) << ended->describe();
    }

    // A click on the page, which asks if nobody has answered.
    void click_page(RunningQel& qel) {
        const auto window = world_->display().wait_for_window(qel.process().pid(), 20s);
        ASSERT_TRUE(window);
        ASSERT_EQ(xdotool(*world_, {"mousemove", "--window", std::to_string(window->id), "600", "400",
                                    "click", "1"},
                          "permissions-click.log").code,
                  0);
    }

    // Clicks the page, which asks, and answers the bar with `button`.
    void answer(RunningQel& qel, const char* button) {
        const pid_t pid = qel.process().pid();
        click_page(qel);
        ASSERT_EQ(accessibility_->wait_for(pid, "label", kQuestion, 30s), kQuestion)
            << describe(accessibility_->widgets(pid)) << qel.stderr_text();
        std::string why;
        ASSERT_TRUE(accessibility_->press(pid, "push button", button, 10s, why)) << why;
    }

    // Waits up to `limit` for the bar to be gone.
    bool bar_gone(pid_t pid, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (bar_shown(pid)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    bool bar_shown(pid_t pid) {
        for (const auto& widget : accessibility_->widgets(pid)) {
            if (widget.name.find("souhaite") != std::string::npos) return true;
        }
        return false;
    }

    Accessibility* accessibility_ = nullptr;
    std::unique_ptr<NotificationService> notifications_;
};

TEST_F(Permissions, AllowedNotificationsReachTheDesktopBringTheWindowBackAndAreKeptForTheNextRun) {
    {
        RunningQel qel(*world_, user_);
        EXPECT_EQ(report("state", 1, qel), R"({"permission":"default","query":"prompt"})");
        answer(qel, "Autoriser");
        EXPECT_EQ(report("answer", 1, qel),
                  R"({"answer":"granted","now":{"permission":"granted","query":"granted"}})");

        const auto shown = notifications_->wait_for_notification(1, 30s);
        ASSERT_TRUE(shown) << qel.stderr_text();
        EXPECT_EQ(shown->summary, "Réunion d’équipe");
        EXPECT_EQ(shown->body, "Dans 10 minutes, salle Verte");
        EXPECT_EQ(shown->app_name, "qel");
        // The desktop shows qel's name and icon from its desktop entry.
        EXPECT_THAT(shown->hints, Contains(::testing::Pair("desktop-entry", "com.norvela.desktop")));
        EXPECT_THAT(shown->actions, Contains("default"));
        EXPECT_FALSE(bar_shown(qel.process().pid()));

        // The window is out of sight (unmapped, as an iconified window is); the click on the
        // notification runs the page's onclick and brings it back.
        const auto window = world_->display().wait_for_window(qel.process().pid(), 20s);
        ASSERT_TRUE(window);
        ASSERT_EQ(xdotool(*world_, {"windowunmap", std::to_string(window->id)}, "permissions-unmap.log").code, 0);
        for (int i = 0; i < 100 && world_->display().read_window(window->id)->viewable; ++i) {
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_FALSE(world_->display().read_window(window->id)->viewable);
        std::string why;
        ASSERT_TRUE(notifications_->invoke_default_action(shown->id, why)) << why;
        EXPECT_EQ(report("clicked", 1, qel), R"("https://norvela.com/app")");
        bool back = false;
        for (int i = 0; i < 200 && !back; ++i) {
            const auto read = world_->display().read_window(window->id);
            back = read && read->viewable;
            if (!back) std::this_thread::sleep_for(100ms);
        }
        EXPECT_TRUE(back) << "the window stayed out of sight";
        close(qel);
    }
    // The next run knows the answer: nothing is asked, the page may show its notifications at once.
    RunningQel again(*world_, user_);
    EXPECT_EQ(report("state", 2, again), R"({"permission":"granted","query":"granted"})");
    const auto shown = notifications_->wait_for_notification(2, 30s);
    ASSERT_TRUE(shown) << again.stderr_text();
    EXPECT_EQ(shown->summary, "Réunion d’équipe");
    EXPECT_FALSE(bar_shown(again.process().pid()));
    EXPECT_EQ(world_->server().reports("answer").size(), 1u);
    EXPECT_EQ(again.stderr_text(), "");
}

TEST_F(Permissions, ARefusalIsKeptForTheNextRunAndNoNotificationIsShown) {
    {
        RunningQel qel(*world_, user_);
        EXPECT_EQ(report("state", 1, qel), R"({"permission":"default","query":"prompt"})");
        answer(qel, "Refuser");
        EXPECT_EQ(report("answer", 1, qel),
                  R"({"answer":"denied","now":{"permission":"denied","query":"denied"}})");

        for (int i = 0; i < 50 && bar_shown(qel.process().pid()); ++i) std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(bar_shown(qel.process().pid()));
        close(qel);
    }
    // The next run knows the refusal. Until the page asks, WebKit shows it "default" and
    // "prompt", so that a page cannot tell a refusal from a question never asked; its request is
    // then refused at once, with no bar.
    RunningQel again(*world_, user_);
    EXPECT_EQ(report("state", 2, again), R"({"permission":"default","query":"prompt"})");
    click_page(again);
    EXPECT_EQ(report("answer", 2, again),
              R"({"answer":"denied","now":{"permission":"denied","query":"denied"}})")
        << describe(accessibility_->widgets(again.process().pid()));
    EXPECT_FALSE(bar_shown(again.process().pid()));
    close(again);
    EXPECT_FALSE(notifications_->wait_for_notification(1, 0ms));
}

TEST_F(Permissions, ARequestGoesWithItsDocumentWhenItsWebProcessDiesOrThePageChanges) {
    RunningQel qel(*world_, user_);
    const pid_t pid = qel.process().pid();
    ASSERT_TRUE(report("state", 1, qel));
    click_page(qel);
    ASSERT_EQ(accessibility_->wait_for(pid, "label", kQuestion, 30s), kQuestion) << qel.stderr_text();
    // The web process dies: the bar goes, and the page, loaded again, has answered nothing.
    std::size_t killed = 0;
    for (int i = 0; i < 100 && killed == 0; ++i) {
        killed = kill_web_processes(pid);
        if (killed == 0) std::this_thread::sleep_for(100ms);
    }
    ASSERT_GT(killed, 0u);
    EXPECT_TRUE(bar_gone(pid, 20s)) << describe(accessibility_->widgets(pid));
    EXPECT_EQ(report("state", 2, qel), R"({"permission":"default","query":"prompt"})");

    // Asked again, as nothing was kept. The page commits another document: the bar goes and the
    // request is refused unanswered. (WebKit's web process then keeps that refusal for the
    // origin, "denied", until it ends; qel keeps nothing, so the query still says "prompt".)
    click_page(qel);
    ASSERT_EQ(accessibility_->wait_for(pid, "label", kQuestion, 30s), kQuestion) << qel.stderr_text();
    ASSERT_EQ(xdotool(*world_, {"key", "n"}, "permissions-key.log").code, 0);
    EXPECT_EQ(report("state", 3, qel), R"({"permission":"denied","query":"prompt"})");
    EXPECT_TRUE(bar_gone(pid, 20s)) << describe(accessibility_->widgets(pid));
    EXPECT_TRUE(world_->server().reports("answer").empty());
    EXPECT_FALSE(std::filesystem::exists(user_.data_home() / "com.norvela.desktop" / "permissions.json"));
}

// No key zooms the page (zoomHotkeysEnabled is false): Ctrl with +, = and - reach the page, and
// the page keeps its width in CSS pixels.
TEST_F(Permissions, NoKeyZoomsThePage) {
    RunningQel qel(*world_, user_);
    ASSERT_TRUE(report("state", 1, qel));
    const auto window = world_->display().wait_for_window(qel.process().pid(), 20s);
    ASSERT_TRUE(window);
    // A click beside the button gives the page the keyboard and asks nothing.
    ASSERT_EQ(xdotool(*world_, {"mousemove", "--window", std::to_string(window->id), "1000", "400", "click", "1",
                                "key", "ctrl+plus", "ctrl+equal", "ctrl+minus", "w"},
                      "permissions-zoom.log").code,
              0);
    ASSERT_TRUE(report("key", 4, qel));  // (each report is a fetch of its own: any order)
    EXPECT_THAT(world_->server().reports("key"),
                ::testing::UnorderedElementsAre(R"({"key":"+","ctrl":true,"width":1280})",
                                       R"({"key":"=","ctrl":true,"width":1280})",
                                       R"({"key":"-","ctrl":true,"width":1280})",
                                       R"({"key":"w","ctrl":false,"width":1280})"));
    EXPECT_FALSE(bar_shown(qel.process().pid()));
}

}  // namespace
}  // namespace qel::e2e::window
