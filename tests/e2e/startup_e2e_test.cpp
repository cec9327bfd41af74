// The program users get, in a real window with a real webview on the maker's host over real TLS
// (inside the harness's sandbox): its window, its page, what it keeps between runs, how it ends.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "e2e/harness/world.hpp"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using qel::e2e::ChildProcess;
using qel::e2e::Desktop;
using qel::e2e::DisplayKind;
using qel::e2e::eventually;
using qel::e2e::Request;
using qel::e2e::Response;
using qel::e2e::ShownWindow;
using qel::e2e::TestUser;
using qel::e2e::World;

// The application page: reports its address, what it found in its storage and cookies, then
// stores a value for the next run. A large coloured block makes the page visible on screenshots.
constexpr const char* kAppPage = R"(<!doctype html><html><head><title>agenda</title>
<style>body{margin:0;background:#1e6b52;color:#fff;font:48px sans-serif}</style></head>
<body><p id="text">qel e2e: agenda page</p><script>
addEventListener('load', () => {
  const found = localStorage.getItem('qel-e2e');
  localStorage.setItem('qel-e2e', 'kept between runs');
  fetch('/report?name=loaded', {method: 'POST', body: JSON.stringify({
    href: location.href, secure: isSecureContext, stored: found, cookie: document.cookie,
    inner: innerWidth + 'x' + innerHeight})});
});
let resizes = 0;
addEventListener('resize', () => {
  fetch('/report?name=resized', {method: 'POST', body: ++resizes + ' ' + innerWidth + 'x' + innerHeight});
});
</script></body></html>)";

constexpr std::uint32_t kPageBackground = 0x1e6b52;

Response app_page(const Request&) {
    return Response{.status = 200,
                    .content_type = "text/html; charset=utf-8",
                    .body = kAppPage,
                    .headers = {{"Set-Cookie", "visit=1; Max-Age=86400; Secure; Path=/"}}};
}

// The same checks on each kind of display: qel under Xvfb, and qel as a Wayland client of a
// headless weston (DISPLAY unset, GDK_BACKEND=wayland).
class Startup : public ::testing::TestWithParam<DisplayKind> {
protected:
    void SetUp() override {
        std::string why_not;
        world_ = World::get(why_not);
        if (world_ == nullptr) GTEST_SKIP() << why_not;
        desktop_ = world_->desktop(GetParam(), why_not);
        ASSERT_NE(desktop_, nullptr) << why_not;
        world_->server().reset();
        world_->server().route("/app", app_page);
        user_ = TestUser::make(*world_);
    }

    ChildProcess start(const std::vector<std::string>& args = {}) {
        qel::e2e::Environment environment = user_.environment(*world_);
        desktop_->connect(environment);
        return qel::e2e::start_program(user_, QEL_BINARY, args, environment);
    }

    // Closes the window as the desktop's close button would and gives the process's end.
    qel::e2e::ExitStatus close_and_wait(ChildProcess& qel, const ShownWindow& window) {
        desktop_->request_close(window);
        const auto status = qel.wait_for_exit(30s);
        return status ? *status : qel.stop(SIGKILL, 10s);
    }

    World* world_ = nullptr;
    Desktop* desktop_ = nullptr;
    TestUser user_;
};

// The names of the process's threads (/proc/<pid>/task/*/comm).
std::multiset<std::string> thread_names(pid_t pid) {
    std::multiset<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.insert(name);
    }
    return names;
}

TEST_P(Startup, OpensItsWindowOnTheAppPageAndEndsCleanlyWhenClosed) {
    ChildProcess qel = start();
    const auto report = world_->server().wait_for_report("loaded", 60s);
    ASSERT_TRUE(report) << qel.stderr_text();
    EXPECT_THAT(*report, HasSubstr(R"("href":"https://norvela.com/app")"));
    EXPECT_THAT(*report, HasSubstr(R"("secure":true)"));
    EXPECT_THAT(*report, HasSubstr(R"("inner":"1280x820")"));

    const auto window = desktop_->wait_for_window(qel.pid(), 20s);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title, "qel");
    // The desktop finds com.norvela.desktop.desktop, and with it the icon, by this name.
    EXPECT_EQ(window->app_id, "com.norvela.desktop");
    ASSERT_TRUE(window->hints.min_size);
    EXPECT_FALSE(window->hints.max_size);
    if (GetParam() == DisplayKind::X11) {
        EXPECT_EQ(window->x_instance_name, "com.norvela.desktop");
        EXPECT_EQ(window->width, 1280);
        EXPECT_EQ(window->height, 820);
        EXPECT_EQ(*window->hints.min_size, std::make_pair(900, 600));
        ASSERT_FALSE(window->icons.empty());
        const bool has_32 = std::any_of(window->icons.begin(), window->icons.end(), [](const auto& icon) {
            return icon.width == 32 && icon.height == 32;
        });
        EXPECT_TRUE(has_32) << "first icon: " << window->icons[0].width << "x" << window->icons[0].height;
    } else {
        // GTK draws the title bar itself (weston offers no server-side decorations): the window
        // geometry and its minimum hold the bar above the 1280 x 820 content and its 900 x 600
        // minimum.
        const int bar = window->height - 820;
        EXPECT_GT(bar, 0);
        EXPECT_EQ(window->width, 1280);
        EXPECT_EQ(*window->hints.min_size, std::make_pair(900, 600 + bar));
    }

    // After start-up no thread of the program's own is left (only GTK's, GLib's and WebKit's).
    EXPECT_EQ(thread_names(qel.pid()).count("launch-context-"), 0u);

    // The screen shows the page: most of the content is the page's background colour. The last
    // screenshot is kept.
    const auto shot = qel::e2e::artefact_directory() /
                      (GetParam() == DisplayKind::X11 ? "qel-window.png" : "qel-window-wayland.png");
    std::size_t page_pixels = 0;
    EXPECT_TRUE(eventually(
        [&] {
            if (!desktop_->screenshot(shot)) return false;
            page_pixels = qel::e2e::count_pixels(shot, kPageBackground).value_or(0);
            return page_pixels >= 1280 * 820 * 8 / 10;
        },
        20s))
        << page_pixels << " pixels of the page's colour";

    const auto status = close_and_wait(qel, *window);
    EXPECT_EQ(status.code, 0) << status.describe();
    EXPECT_EQ(qel.stderr_text(), "");
    EXPECT_EQ(qel.stdout_text(), "");
}

TEST_P(Startup, KeepsWebStorageAndCookiesBetweenRuns) {
    for (int run = 1; run <= 2; ++run) {
        ChildProcess qel = start();
        const auto report = world_->server().wait_for_report("loaded", 60s, run);
        ASSERT_TRUE(report) << "run " << run << ": " << qel.stderr_text();
        // The cookie the server set in the first run comes back with the page's request.
        std::optional<std::string> cookie_sent;
        for (const Request& request : world_->server().requests()) {
            if (request.path != "/app") continue;
            auto cookie = request.headers.find("cookie");
            cookie_sent = cookie == request.headers.end() ? std::nullopt
                                                          : std::optional(cookie->second);
        }
        if (run == 1) {
            EXPECT_THAT(*report, HasSubstr(R"("stored":null)"));
            EXPECT_EQ(cookie_sent, std::nullopt);
        } else {
            EXPECT_THAT(*report, HasSubstr(R"("stored":"kept between runs")"));
            EXPECT_EQ(cookie_sent, "visit=1");
        }
        const auto window = desktop_->wait_for_window(qel.pid(), 20s);
        ASSERT_TRUE(window);
        EXPECT_EQ(close_and_wait(qel, *window).code, 0);
    }
    EXPECT_TRUE(std::filesystem::exists(user_.data_home() / "com.norvela.desktop" / "cookies.sqlite"));
    EXPECT_TRUE(std::filesystem::is_directory(user_.cache_home() / "com.norvela.desktop"));
}

TEST_P(Startup, IgnoresItsCommandLine) {
    // Options that GTK would act on if it saw them, and arguments of no meaning.
    ChildProcess qel = start({"--display=:42", "--gtk-module=none", "--help", "https://other.test/"});
    const auto report = world_->server().wait_for_report("loaded", 60s);
    ASSERT_TRUE(report) << qel.stderr_text();
    EXPECT_THAT(*report, HasSubstr(R"("href":"https://norvela.com/app")"));
    const auto window = desktop_->wait_for_window(qel.pid(), 20s);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title, "qel");
    EXPECT_EQ(close_and_wait(qel, *window).code, 0);
    EXPECT_EQ(qel.stderr_text(), "");
    EXPECT_EQ(qel.stdout_text(), "");
}

TEST_P(Startup, DataFolderThatCannotBeCreatedFailsTheSetUp) {
    // The data home is a plain file, so its com.norvela.desktop folder cannot exist.
    std::filesystem::create_directories(user_.data_home().parent_path());
    std::ofstream(user_.data_home()) << "not a folder";
    ChildProcess qel = start();
    const auto status = qel.wait_for_exit(60s);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 101) << status->describe();
    const std::string expected_message =
        "Failed to setup app: cannot create the webview data folder \"" +
        (user_.data_home() / "com.norvela.desktop").string() +
        "\": Not a directory (os error 20)\n";
    EXPECT_TRUE(std::regex_match(
        qel.stderr_text(),
        std::regex("\nthread 'main' \\([0-9]+\\) failed at src/shell/builder/[a-z_]+\\.cpp:[0-9]+:[0-9]+:\n"
                   "Failed to setup app: [^\n]*\n"
                   "note: run with `QEL_BACKTRACE=1` environment variable to display a backtrace\n")))
        << qel.stderr_text();
    EXPECT_THAT(qel.stderr_text(), HasSubstr(expected_message));
    EXPECT_FALSE(desktop_->has_window(qel.pid()));
}

// A Wayland client keeps its size limits itself: the compositor proposes a size (a user's drag,
// a tiling layout) and the window takes the nearest size its limits allow.
using WaylandStartup = Startup;

TEST_P(WaylandStartup, TakesTheSizesTheCompositorAsksForDownToItsMinimum) {
    ChildProcess qel = start();
    ASSERT_TRUE(world_->server().wait_for_report("loaded", 60s)) << qel.stderr_text();
    const auto window = desktop_->wait_for_window(qel.pid(), 20s);
    ASSERT_TRUE(window);
    std::string why_not;
    qel::e2e::WaylandDisplay* compositor = world_->wayland_display(why_not);
    ASSERT_NE(compositor, nullptr) << why_not;
    const int bar = window->height - 820;  // the title bar GTK draws above the content

    struct Case {
        int width;  // the window geometry the compositor asks for, title bar included
        int height;
        int content_width;  // what the page then has
        int content_height;
    };
    const Case cases[] = {
        {1400, 1000, 1400, 1000 - bar},  // larger: taken as asked
        {600, 400, 900, 600},            // below the minimum on both sides: the minimum
        {1000, 500, 1000, 600},          // below it in height only
        {1280, 820 + bar, 1280, 820},    // back to the first size
    };
    // The page's size after its latest resize event: reports are numbered, since two of them may
    // reach the server out of order.
    const auto page_size = [&] {
        std::pair<int, std::string> latest{0, ""};
        for (const std::string& report : world_->server().reports("resized")) {
            const auto space = report.find(' ');
            const int number = std::atoi(report.substr(0, space).c_str());
            if (space != std::string::npos && number > latest.first) latest = {number, report.substr(space + 1)};
        }
        return latest.second;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ASSERT_EQ(compositor->request_size(qel.pid(), c.width, c.height), 1);
        const std::string content = std::to_string(c.content_width) + "x" + std::to_string(c.content_height);
        std::optional<ShownWindow> shown;
        EXPECT_TRUE(eventually(
            [&] {
                shown = desktop_->wait_for_window(qel.pid(), 5s);
                return page_size() == content && shown && shown->width == c.content_width &&
                       shown->height == c.content_height + bar;
            },
            20s))
            << "the page has " << page_size() << "; the window geometry is "
            << (shown ? std::to_string(shown->width) + "x" + std::to_string(shown->height) : "gone");
    }

    const auto status = close_and_wait(qel, *window);
    EXPECT_EQ(status.code, 0) << status.describe();
    EXPECT_EQ(qel.stderr_text(), "");
}

TEST_P(WaylandStartup, EndsCleanlyFromTheCloseButtonOfItsTitleBar) {
    // No window manager draws a frame here: the title bar is GTK's, and it carries a close
    // button because the window is closable.
    ChildProcess qel = start();
    ASSERT_TRUE(world_->server().wait_for_report("loaded", 60s)) << qel.stderr_text();
    const auto window = desktop_->wait_for_window(qel.pid(), 20s);
    ASSERT_TRUE(window);
    std::string why_not;
    qel::e2e::WaylandDisplay* compositor = world_->wayland_display(why_not);
    ASSERT_NE(compositor, nullptr) << why_not;
    // The close button of GTK's default theme: the right end of the title bar, at its middle.
    const int bar = window->height - 820;
    ASSERT_TRUE(compositor->click(qel.pid(), window->width - 19, bar / 2));
    const auto status = qel.wait_for_exit(30s);
    ASSERT_TRUE(status) << "the click did not close the window";
    EXPECT_EQ(status->code, 0) << status->describe();
    EXPECT_EQ(qel.stderr_text(), "");
    EXPECT_EQ(qel.stdout_text(), "");
}

std::string display_name(const ::testing::TestParamInfo<DisplayKind>& kind) {
    return qel::e2e::display_kind_name(kind.param);
}

INSTANTIATE_TEST_SUITE_P(Displays, Startup, ::testing::Values(DisplayKind::X11, DisplayKind::Wayland),
                         display_name);
INSTANTIATE_TEST_SUITE_P(Displays, WaylandStartup, ::testing::Values(DisplayKind::Wayland), display_name);

}  // namespace
