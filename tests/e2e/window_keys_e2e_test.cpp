// The real qel's browser keys and mouse buttons, pressed with xdotool on the X display: F5 and
// Ctrl+R reload the page once each (with Shift, bypassing the cache), unless the page takes the
// key; Alt+Left / Alt+Right and the mouse's back and forward buttons go through the history;
// Ctrl+P opens GTK's print dialog; the zoom keys leave the page's size as it was. On the shell's
// own page the reload key loads the app page, and going back passes over the shell's page.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/window_e2e_support.hpp"

namespace qel::e2e::window {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Reports each showing of the page ("shown": how it was reached, its address, its width) and
// each key it gets ("key"). Served with `take_ctrl_r`, it keeps Ctrl+R for itself. The first
// visit of "/app" goes on to "/app?second" by itself, so that there is a history to go through.
std::string keys_page(bool take_ctrl_r = false, bool go_on = false) {
    return std::string(R"(<!doctype html><title>keys</title>
<body style="margin:0;font:24px sans-serif"><p>touches</p><script>
// Beacons: they are sent even when the page goes on to unload.
function report(name, value) {
  navigator.sendBeacon('/report?name=' + name, JSON.stringify(value));
}
const how = performance.getEntriesByType('navigation')[0].type;
addEventListener('pageshow', (event) => {
  report('shown', {how, persisted: event.persisted, at: location.pathname + location.search,
                   width: innerWidth});
});
addEventListener('load', () => {
  // After the load event, so that the first visit stays in the history.
  if ()") + (go_on ? "true" : "false") + R"( && how === 'navigate' && !location.search) {
    setTimeout(() => { location.href = '/app?second'; }, 0);
  }
});
addEventListener('keydown', (event) => {
  if (['Control', 'Shift', 'Alt', 'Meta'].includes(event.key)) return;  // held with the key
  const ctrlR = event.ctrlKey && event.key.toLowerCase() === 'r';
  if ()" + (take_ctrl_r ? "true" : "false") + R"( && ctrlR) event.preventDefault();
  report('key', {key: event.key, ctrl: event.ctrlKey, taken: event.defaultPrevented, width: innerWidth});
});
</script></body>)";
}

class WindowKeys : public WorldTest {
protected:
    void TearDown() override {
        if (world_ == nullptr || !certificate_changed_) return;
        // The next test finds the host as it was.
        world_->server().stop_listening();
        EXPECT_EQ(world_->server().listen_again(), std::nullopt);
    }

    // Starts qel and waits for the page's first showing and the window.
    void start() {
        qel_ = std::make_unique<RunningQel>(*world_, user_);
        ASSERT_TRUE(world_->server().wait_for_report("shown", 60s)) << qel_->stderr_text();
        const auto window = world_->display().wait_for_window(qel_->process().pid(), 20s);
        ASSERT_TRUE(window);
        window_ = window->id;
    }

    // Clicks the page where it has nothing (so that it has the keyboard), then presses `keys`
    // (xdotool's names, "ctrl+r").
    void press(const std::string& keys) {
        ASSERT_EQ(xdotool(*world_, {"mousemove", "--window", std::to_string(window_), "900", "600",
                                    "click", "1", "key", keys},
                          "keys-press.log").code, 0);
    }

    void click(unsigned button) {
        ASSERT_EQ(xdotool(*world_, {"mousemove", "--window", std::to_string(window_), "900", "600",
                                    "click", std::to_string(button)},
                          "keys-click.log").code, 0);
    }

    // The `count`-th showing of the page.
    std::string shown(std::size_t count) {
        const auto report = world_->server().wait_for_report("shown", 30s, count);
        return report ? *report : "(no showing " + std::to_string(count) + ": " + qel_->stderr_text() + ")";
    }

    std::vector<Request> app_requests() {
        std::vector<Request> found;
        for (Request& request : world_->server().requests()) {
            if (request.path == "/app") found.push_back(std::move(request));
        }
        return found;
    }

    std::unique_ptr<RunningQel> qel_;
    unsigned long window_ = 0;
    bool certificate_changed_ = false;
};

TEST_F(WindowKeys, ReloadKeysReloadThePageOnceEachShiftBypassingTheCache) {
    world_->server().route("/app", serve_html(keys_page()));
    ASSERT_NO_FATAL_FAILURE(start());
    struct Row {
        const char* keys;
        const char* cache_control;  // what the reload asks of caches on the way
    };
    const Row rows[] = {{"F5", ""},
                        {"ctrl+r", ""},
                        {"shift+F5", "no-cache"},
                        {"ctrl+shift+r", "no-cache"}};
    std::size_t showings = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        ASSERT_NO_FATAL_FAILURE(press(row.keys));
        EXPECT_THAT(shown(++showings), HasSubstr(R"("how":"reload")"));
        const auto requests = app_requests();
        ASSERT_EQ(requests.size(), showings);
        EXPECT_EQ(requests.back().headers.count("cache-control") ? requests.back().headers.at("cache-control") : "",
                  row.cache_control);
    }
    // The page saw every key first, and none reloaded twice.
    ASSERT_NO_FATAL_FAILURE(press("x"));
    ASSERT_TRUE(world_->server().wait_for_report("key", 20s, std::size(rows) + 1));
    EXPECT_EQ(world_->server().reports("key").size(), std::size(rows) + 1);
    EXPECT_EQ(world_->server().reports("shown").size(), showings);
    EXPECT_EQ(app_requests().size(), showings);
}

TEST_F(WindowKeys, APageThatTakesCtrlRIsNotReloaded) {
    world_->server().route("/app", serve_html(keys_page(/*take_ctrl_r=*/true)));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(press("ctrl+r"));
    const auto taken = world_->server().wait_for_report("key", 20s);
    ASSERT_TRUE(taken);
    EXPECT_THAT(*taken, HasSubstr(R"("taken":true)"));
    // A key the page leaves alone still reloads it; by the time it has, a reload started by the
    // Ctrl+R before it would have reached the server.
    ASSERT_NO_FATAL_FAILURE(press("F5"));
    EXPECT_THAT(shown(2), HasSubstr(R"("how":"reload")"));
    EXPECT_EQ(world_->server().reports("shown").size(), 2u);
    EXPECT_EQ(app_requests().size(), 2u);
}

TEST_F(WindowKeys, AltArrowsAndMouseButtonsGoBackAndForward) {
    world_->server().route("/app", serve_html(keys_page(false, /*go_on=*/true)));
    ASSERT_NO_FATAL_FAILURE(start());
    // Both visits were shown (their beacons may come in either order).
    ASSERT_NO_FATAL_FAILURE(shown(2));
    EXPECT_THAT(world_->server().reports("shown"),
                ::testing::UnorderedElementsAre(HasSubstr(R"("at":"/app")"), HasSubstr(R"("at":"/app?second")")));
    struct Step {
        const char* what;
        const char* keys;  // or nullptr for a mouse button
        unsigned button;
        const char* lands_at;
    };
    const Step steps[] = {
        {"Alt+Left", "alt+Left", 0, R"("at":"/app")"},
        {"Alt+Right", "alt+Right", 0, R"("at":"/app?second")"},
        {"mouse button 8", nullptr, 8, R"("at":"/app")"},
        {"mouse button 9", nullptr, 9, R"("at":"/app?second")"},
        {"Alt+keypad Left", "alt+KP_Left", 0, R"("at":"/app")"},
        {"Alt+keypad Right", "alt+KP_Right", 0, R"("at":"/app?second")"},
    };
    std::size_t showings = 2;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.keys != nullptr) {
            ASSERT_NO_FATAL_FAILURE(press(step.keys));
        } else {
            ASSERT_NO_FATAL_FAILURE(click(step.button));
        }
        const std::string showing = shown(++showings);
        EXPECT_THAT(showing, HasSubstr(step.lands_at));
        // From the history: the page kept in memory, or loaded again as a history visit.
        EXPECT_THAT(showing, ::testing::AnyOf(HasSubstr(R"("persisted":true)"),
                                              HasSubstr(R"("how":"back_forward")")));
    }
    // The arrows never reached the page; each step was one.
    for (const std::string& key : world_->server().reports("key")) EXPECT_THAT(key, Not(HasSubstr("Arrow")));
    EXPECT_EQ(world_->server().reports("shown").size(), showings);
}

TEST_F(WindowKeys, CtrlPOpensThePrintDialogAndEscapeClosesIt) {
    world_->server().route("/app", serve_html(keys_page()));
    ASSERT_NO_FATAL_FAILURE(start());
    const pid_t pid = qel_->process().pid();
    const auto dialogs = [&] {
        std::vector<ClientWindow> found;
        for (const unsigned long id : world_->display().windows_of(pid)) {
            const auto window = world_->display().read_window(id);
            if (window && window->viewable && id != window_) found.push_back(*window);
        }
        return found;
    };
    ASSERT_NO_FATAL_FAILURE(press("ctrl+p"));
    std::vector<ClientWindow> open;
    for (int i = 0; i < 300 && open.empty(); ++i) {
        std::this_thread::sleep_for(100ms);
        open = dialogs();
    }
    ASSERT_EQ(open.size(), 1u) << qel_->stderr_text();
    EXPECT_EQ(open.front().title, "Print");
    EXPECT_TRUE(world_->display().screenshot(artefact_directory() / "qel-print-dialog.png"));
    // The page had the key first.
    const auto key = world_->server().wait_for_report("key", 20s);
    ASSERT_TRUE(key);
    EXPECT_THAT(*key, HasSubstr(R"("key":"p","ctrl":true,"taken":false)"));

    ASSERT_EQ(xdotool(*world_, {"windowfocus", "--sync", std::to_string(open.front().id), "key", "Escape"},
                      "keys-print-escape.log").code, 0);
    for (int i = 0; i < 300 && !dialogs().empty(); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(dialogs().empty());
    // The page is as it was, and takes keys again.
    ASSERT_NO_FATAL_FAILURE(press("x"));
    ASSERT_TRUE(world_->server().wait_for_report("key", 20s, 2));
    EXPECT_EQ(world_->server().reports("shown").size(), 1u);
}

TEST_F(WindowKeys, ZoomKeysLeaveThePageAsItWas) {
    world_->server().route("/app", serve_html(keys_page()));
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string first = shown(1);
    const auto width_at = first.find(R"("width":)");
    ASSERT_NE(width_at, std::string::npos) << first;
    const std::string width = first.substr(width_at, first.find('}', width_at) - width_at);
    const char* keys[] = {"ctrl+plus", "ctrl+plus", "ctrl+KP_Add", "ctrl+minus", "ctrl+KP_Subtract",
                          "ctrl+0", "ctrl+KP_0", "ctrl+equal", "x"};
    for (const char* key : keys) ASSERT_NO_FATAL_FAILURE(press(key));
    ASSERT_TRUE(world_->server().wait_for_report("key", 20s, std::size(keys)));
    // Each key's report carries the width the keys before it left.
    for (const std::string& report : world_->server().reports("key")) EXPECT_THAT(report, HasSubstr(width));
    EXPECT_EQ(world_->server().reports("shown").size(), 1u);
}

TEST_F(WindowKeys, OnTheShellsPageReloadLoadsTheAppPageAndBackPassesOverTheShellsPage) {
    world_->server().route("/app", serve_html(keys_page()));
    // A refused certificate: the shell's page, with no retry by itself.
    world_->server().stop_listening();
    certificate_changed_ = true;
    const auto& certificates = world_->certificates();
    ASSERT_EQ(world_->server().listen_again(
                  std::pair(certificates.untrusted_certificate, certificates.untrusted_key)),
              std::nullopt);
    qel_ = std::make_unique<RunningQel>(*world_, user_);
    const auto window = world_->display().wait_for_window(qel_->process().pid(), 20s);
    ASSERT_TRUE(window);
    window_ = window->id;
    EXPECT_THAT(wait_for_text(*world_, window_, "certificat", 20s), HasSubstr("certificat"));
    world_->server().stop_listening();
    ASSERT_EQ(world_->server().listen_again(), std::nullopt);

    ASSERT_NO_FATAL_FAILURE(press("F5"));
    EXPECT_THAT(shown(1), HasSubstr(R"("how":"navigate","persisted":false,"at":"/app")"));
    // Behind the app page in the history is the shell's page: Alt+Left does not go there, so the
    // F5 after it reloads the app page (on the shell's page it would load it anew).
    ASSERT_NO_FATAL_FAILURE(press("alt+Left"));
    ASSERT_NO_FATAL_FAILURE(press("F5"));
    EXPECT_THAT(shown(2), HasSubstr(R"("how":"reload")"));
    EXPECT_EQ(world_->server().reports("shown").size(), 2u);
}

}  // namespace
}  // namespace qel::e2e::window
