// Input that must cost the host nothing and must not end it: a message far over the size bound,
// and drop lines written to a standard error whose reader went away.

#include <signal.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/channel_e2e_support.hpp"

namespace qel::e2e::channel {
namespace {

// Posts without the key (each a drop line), then calls through the bridge.
constexpr const char* kDropsThenACall = R"js(
const handler = window.webkit.messageHandlers.qel;
for (let i = 0; i < 200; i++) handler.postMessage('no key ' + i);
handler.postMessage({not: 'a string'});
await sleep(1000);
await report('after-drops', await call('greet', null));
)js";

// `program` started with standard error a pipe whose reader has exited (the shell waits for
// it), and SIGPIPE at its default (the test process may ignore it, and children inherit that):
// every write to standard error meets EPIPE, and SIGPIPE unless the program ignores it.
ChildProcess start_with_broken_stderr(const char* program, const TestUser& user,
                                      Environment environment) {
    return start_program(
        user, "/bin/bash",
        {"-c", "exec 2> >(exec true); wait $!; exec /usr/bin/env --default-signal=PIPE \"$0\"",
         program},
        std::move(environment));
}

// A report written before anything else of the shell ran (qel's entry point with a launch context
// that fails on its worker thread) is lost, and the process still ends with 101.
TEST(ChannelE2E, AStartUpReportOnABrokenStandardErrorStillEndsWith101) {
    QEL_E2E_WORLD_OR_SKIP(world);
    const auto user = TestUser::make(*world);
    auto process = start_with_broken_stderr(QEL_WITH_FAILING_CONTEXT, user, user.environment(*world));
    const auto status = process.wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 101) << status->describe();
}

// Drop lines meet the broken pipe: qel goes on answering and closes with 0.
TEST(ChannelE2E, DropLinesOnABrokenStandardErrorDoNotEndQel) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(page(kDropsThenACall)));
    const auto user = TestUser::make(*world);
    auto process = start_with_broken_stderr(QEL_BINARY, user, user.environment(*world));

    const auto answered = world->server().wait_for_report("after-drops", 60s);
    const auto ended = process.wait_for_exit(0ms);
    ASSERT_TRUE(answered) << "qel: " << (ended ? ended->describe() : "still running");
    EXPECT_EQ(nlohmann::json::parse(*answered)["err"], "Command greet not found");
    const auto window = world->display().wait_for_window(process.pid(), 10s);
    ASSERT_TRUE(window);
    world->display().request_close(window->id);
    const auto status = process.wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0) << status->describe();
}

// A frame or page script without the key posts strings far over the bound: they are dropped
// with one line each (the length the engine gives, in characters), without being read, and the
// channel goes on.
constexpr const char* kHuge = R"js(
const handler = window.webkit.messageHandlers.qel;
const huge = 'x'.repeat(64 << 20);
const outcomes = [];
for (const message of [huge, '0'.repeat(32) + huge, huge + '\ud800']) {
  outcomes.push(typeof await handler.postMessage(message));
}
await report('huge', {outcomes: outcomes, after: await call('greet', null)});
)js";

TEST(ChannelE2E, MessagesOverTheBoundAreDroppedUnread) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(page(kHuge)));
    RunningQel qel(*world);

    const auto report = wait_for_json(*world, qel, "huge", 120s);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["outcomes"], (nlohmann::json{"undefined", "undefined", "undefined"}));
    EXPECT_EQ(report["after"]["err"], "Command greet not found");
    const std::string text = qel.process().stderr_text();
    std::size_t lines = 0;
    for (auto at = text.find("the string is longer than 4194304 characters\n");
         at != std::string::npos;
         at = text.find("the string is longer than 4194304 characters\n", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 3u) << text.substr(0, 2000);
    EXPECT_EQ(text.find("bytes"), std::string::npos) << text.substr(0, 2000);
}

// A flood of posts that are not calls, from the page and from a frame: a few lines per second
// per reason and a count of the rest, and the channel answers all along.
constexpr const char* kFlood = R"js(
const handler = window.webkit.messageHandlers.qel;
const frame = document.createElement('iframe');
frame.srcdoc = '<p>frame</p>';
await new Promise((r) => { frame.onload = r; document.body.appendChild(frame); });
const framed = frame.contentWindow.webkit.messageHandlers.qel;
for (let i = 0; i < 100000; i++) {
  handler.postMessage('x');
  framed.postMessage({n: i});
}
const during = await call('greet', null);
await report('flooded', {during: during});
)js";

TEST(ChannelE2E, AFloodOfPostsWritesABoundedNumberOfLinesAndTheChannelAnswers) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(page(kFlood)));
    RunningQel qel(*world);

    const auto report = wait_for_json(*world, qel, "flooded", 120s);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["during"]["err"], "Command greet not found");
    // Every drop is a line of its own or counted in a line that says how many were left out;
    // the last counts come once their second is over.
    struct Count {
        std::size_t lines = 0;
        std::size_t drops = 0;
    };
    const auto count = [&] {
        Count counted;
        std::istringstream in(qel.process().stderr_text());
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with("page channel: dropped")) continue;
            ++counted.lines;
            const auto open = line.rfind(" (");
            if (line.ends_with(" more times within a second, left out)") && open != std::string::npos) {
                counted.drops += std::stoul(line.substr(open + 2));
            } else {
                ++counted.drops;
            }
        }
        return counted;
    };
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    Count counted = count();
    while (counted.drops < 200000 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        counted = count();
    }
    EXPECT_EQ(counted.drops, 200000u) << qel.process().stderr_text().substr(0, 3000);
    // A few lines per second per reason, however long the flood took.
    const std::size_t lines = counted.lines;
    EXPECT_LT(lines, 1000u) << qel.process().stderr_text().substr(0, 3000);
    std::printf("200,000 dropped posts wrote %zu lines\n", lines);
}

}  // namespace
}  // namespace qel::e2e::channel
