// The real qel when its page asks for a new window (a `target="_blank"` link, `window.open`): a
// web address goes to the user's default browser, here a test handler registered for
// x-scheme-handler/https in the user's own XDG folders that records what it was given; any other
// address is refused with one line; the window itself stays on its page.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/window_e2e_support.hpp"

namespace qel::e2e::window {
namespace {

using ::testing::HasSubstr;

constexpr const char* kAppPage = R"(<!doctype html><title>agenda</title>
<body style="margin:0;font:32px sans-serif">
<a target="_blank" href="https://other.test/meeting?room=42"
   style="position:fixed;left:0;top:0;width:400px;height:400px;background:#36c;color:#fff">meeting</a>
<button id="open" style="position:fixed;left:400px;top:0;width:400px;height:400px">window.open</button>
<a target="_blank" href="mailto:someone@example.org?subject=minutes"
   style="position:fixed;left:800px;top:0;width:400px;height:400px;background:#c63;color:#fff">mail</a>
<script>
function report(name, value) {
  return fetch('/report?name=' + name, {method: 'POST', body: JSON.stringify(value)});
}
document.getElementById('open').addEventListener('click', () => {
  const opened = window.open('https://norvela.com/documents/7?v=2');
  report('opened', {result: opened === null ? 'null' : typeof opened, href: location.href});
});
addEventListener('load', () => report('ready', location.href));
</script></body>)";

// A user whose default handler for http and https addresses (a plain desktop entry, started by
// GIO, not through D-Bus) writes each address it is given on a line of `recorded`, and its
// XDG_CACHE_HOME (or that it has none) on a line of `recorded` + ".env".
Environment with_test_browser(World& world, const TestUser& user, const std::filesystem::path& recorded) {
    const auto applications = user.data_home() / "applications";
    std::filesystem::create_directories(applications);
    const auto script = user.home / "test-browser.sh";
    std::ofstream(script) << "#!/bin/sh\n"
                             "if [ -n \"${XDG_CACHE_HOME+set}\" ]; then echo \"XDG_CACHE_HOME=$XDG_CACHE_HOME\"; "
                             "else echo 'no XDG_CACHE_HOME'; fi >> '" << recorded.string() << ".env'\n"
                             "printf '%s\\n' \"$1\" >> '" << recorded.string() << "'\n";
    std::ofstream(applications / "qel-test-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test browser\nExec=/bin/sh " << script.string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n";
    std::ofstream(user.home / ".config" / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=qel-test-browser.desktop\n"
           "x-scheme-handler/http=qel-test-browser.desktop\n";
    return user.environment(world);
}

std::vector<std::string> lines_of(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool wait_for_lines(const std::filesystem::path& file, std::size_t count) {
    for (int i = 0; i < 200; ++i) {
        if (lines_of(file).size() >= count) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

TEST(NewWindow, WebAddressesGoToTheDefaultBrowserOthersAreRefused) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kAppPage));
    const TestUser user = TestUser::make(*world);
    const auto recorded = user.home / "opened.txt";
    RunningQel qel(user, with_test_browser(*world, user, recorded));
    ASSERT_TRUE(world->server().wait_for_report("ready", 60s)) << qel.stderr_text();
    const auto window = world->display().wait_for_window(qel.process().pid(), 20s);
    ASSERT_TRUE(window);
    const auto click = [&](int x) {
        return xdotool(*world, {"mousemove", "--window", std::to_string(window->id), std::to_string(x),
                                "200", "click", "1"},
                       "new-window-click.log").code;
    };

    ASSERT_EQ(click(200), 0);  // the target="_blank" link
    ASSERT_TRUE(wait_for_lines(recorded, 1)) << qel.stderr_text();
    ASSERT_EQ(click(600), 0);  // window.open
    const auto opened = world->server().wait_for_report("opened", 20s);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, R"({"result":"null","href":"https://norvela.com/app"})");
    ASSERT_TRUE(wait_for_lines(recorded, 2)) << qel.stderr_text();
    ASSERT_EQ(click(1000), 0);  // a target="_blank" link of another scheme
    std::string log;
    for (int i = 0; i < 100 && log.empty(); ++i) {
        std::this_thread::sleep_for(100ms);
        log = qel.stderr_text();
    }
    EXPECT_EQ(log, "window \"main\": a new window was requested for a mailto: address; refused\n");

    EXPECT_THAT(lines_of(recorded), ::testing::ElementsAre("https://other.test/meeting?room=42",
                                                           "https://norvela.com/documents/7?v=2"));
    // No window of qel's own opened, no page of the addresses was loaded by qel, and the window
    // is still on its page.
    std::size_t shown = 0;
    for (const unsigned long id : world->display().windows_of(qel.process().pid())) {
        const auto read = world->display().read_window(id);
        if (read && read->viewable) ++shown;
    }
    EXPECT_EQ(shown, 1u);
    for (const Request& request : world->server().requests()) {
        EXPECT_NE(request.path, "/meeting");
        EXPECT_NE(request.path, "/documents/7");
    }
    EXPECT_EQ(world->server().reports("ready").size(), 1u);
}

// Clicks the page's `target="_blank"` link to another site (the page's top-left square).
void click_meeting_link(World& world, RunningQel& qel) {
    ASSERT_TRUE(world.server().wait_for_report("ready", 60s)) << qel.stderr_text();
    const auto window = world.display().wait_for_window(qel.process().pid(), 20s);
    ASSERT_TRUE(window);
    ASSERT_EQ(xdotool(world, {"mousemove", "--window", std::to_string(window->id), "200", "200",
                              "click", "1"},
                      "new-window-click.log").code,
              0);
}

TEST(NewWindow, TheBrowserGetsTheUsersOwnCacheFolderNotQels) {
    QEL_E2E_WORLD_OR_SKIP(world);
    // qel points XDG_CACHE_HOME at its own folder for itself and WebKit's processes; a program it
    // starts for the user gets the user's value back, or none when the user had none.
    const struct {
        const char* name;
        bool own_cache_home;
    } cases[] = {{"the user's own XDG_CACHE_HOME", true}, {"no XDG_CACHE_HOME", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world->server().reset();
        world->server().route("/app", serve_html(kAppPage));
        const TestUser user = TestUser::make(*world);
        const auto recorded = user.home / "opened.txt";
        Environment environment = with_test_browser(*world, user, recorded);
        const auto own = user.home / "my own cache";
        if (c.own_cache_home) {
            environment["XDG_CACHE_HOME"] = own.string();
        } else {
            environment.erase("XDG_CACHE_HOME");
        }
        RunningQel qel(user, environment);
        click_meeting_link(*world, qel);
        ASSERT_TRUE(wait_for_lines(recorded, 1)) << qel.stderr_text();
        EXPECT_THAT(lines_of(recorded.string() + ".env"),
                    ::testing::ElementsAre(c.own_cache_home ? "XDG_CACHE_HOME=" + own.string()
                                                            : std::string("no XDG_CACHE_HOME")));
    }
}

TEST(NewWindow, WithoutARegisteredBrowserNothingIsStartedAndTheAddressIsNotFetched) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kAppPage));
    // No handler for http or https; an application for web pages by their content type, which
    // GIO's own fallback (fetch the address, open it by its type) would start.
    const TestUser user = TestUser::make(*world);
    const auto applications = user.data_home() / "applications";
    std::filesystem::create_directories(applications);
    const auto started = user.home / "viewer-started.txt";
    std::ofstream(applications / "qel-test-viewer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test viewer\nExec=/bin/sh -c 'echo \"$0\" >> "
        << started.string() << "' %u\nMimeType=text/html;text/plain;\nNoDisplay=true\n";
    RunningQel qel(*world, user);
    click_meeting_link(*world, qel);

    std::string log;
    for (int i = 0; i < 200 && log.empty(); ++i) {
        std::this_thread::sleep_for(100ms);
        log = qel.stderr_text();
    }
    EXPECT_EQ(log, "window \"main\": no browser is registered for https: addresses; the address is "
                   "not opened\n");
    // The line ends the hand-off: nothing of it is left to run once it is written.
    EXPECT_FALSE(std::filesystem::exists(started));
    for (const Request& request : world->server().requests()) EXPECT_NE(request.path, "/meeting");
}

}  // namespace
}  // namespace qel::e2e::window
