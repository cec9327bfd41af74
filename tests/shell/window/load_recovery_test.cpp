/*
 * Drives LoadRecovery through scripted sequences of crashes, load failures, retry timer firings,
 * network changes and page commits. After each event it checks the Reaction: the log line, the
 * shell page to show, whether to load the page, and what to do with the retry timer. Each Case is
 * a list of Steps whose times are offsets from one fixed start. The parameterised test replays
 * each Case on a fresh LoadRecovery, so state carries over only between the steps of one case. The
 * table pins the rules down: an immediate reload after a first crash, a 2 s pause after a second,
 * giving up on a third within a minute, doubling network retry delays capped at a minute, and a
 * quiet minute after giving up.
 */
#include "shell/window/load_recovery.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace shell::window {
namespace {

using namespace std::chrono_literals;
using Timer = Reaction::Timer;

// One event, at a time counted from the start of the case.
struct Step {
    // The time of the event, as an offset from the start of the case. Steps in the table are
    // listed in time order.
    std::chrono::milliseconds at;
    // The call to make on the recovery. It is built by the helpers below and receives the absolute
    // time.
    std::function<Reaction(LoadRecovery&, Clock::time_point)> event;
    // What the reaction must be. `log` is a part of the line, empty for no line.
    std::string log;
    // The kind of shell page the reaction must show, or nullopt when it must show none.
    std::optional<ShellPage::Kind> show;
    bool load = false;
    // The timer is expected to be kept unless a step says otherwise. `delay` is checked only when
    // Arm is expected, so steps expecting Keep or Cancel leave it at zero unchecked.
    Timer timer = Timer::Keep;
    std::chrono::milliseconds delay{0};
};

// Builds a Network-kind failure with the given reason. The host defaults to the one the test
// windows are created with.
LoadFailure network(NetworkFailure why, std::string host = "norvela.com") {
    return LoadFailure{.kind = LoadFailure::Kind::Network, .host = std::move(host), .network = why,
                       .certificate = {}, .unavailable = Unavailable::Other};
}

// Each helper returns a callable that forwards to one LoadRecovery method. A Step can thus name
// its event apart from the time it happens.
auto crash(Termination why = Termination::Crashed) {
    return [why](LoadRecovery& r, Clock::time_point now) { return r.terminated(why, now); };
}
auto fail(LoadFailure failure) {
    return [failure](LoadRecovery& r, Clock::time_point now) { return r.load_failed(failure, now); };
}
auto refused() { return fail(network(NetworkFailure::ConnectionRefused)); }
auto due() {
    return [](LoadRecovery& r, Clock::time_point now) { return r.retry_due(now); };
}
auto network_change(bool available = true) {
    return [available](LoadRecovery& r, Clock::time_point now) {
        return r.network_changed(available, now);
    };
}
// web_page_committed takes no time, so this callable drops the one it is given.
auto committed() {
    return [](LoadRecovery& r, Clock::time_point) { return r.web_page_committed(); };
}

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// Fixed failures for the certificate, cancelled and not-found cases. kNotFound names a different
// host from the window's own.
const LoadFailure kBadCertificate{.kind = LoadFailure::Kind::Certificate,
                                  .host = "norvela.com",
                                  .network = {},
                                  .certificate = {.unknown_issuer = true},
                                  .unavailable = Unavailable::Other};
const LoadFailure kCancelled{.kind = LoadFailure::Kind::Cancelled, .host = "norvela.com",
                             .network = {}, .certificate = {}, .unavailable = Unavailable::Other};
const LoadFailure kNotFound{.kind = LoadFailure::Kind::Unavailable,
                            .host = "localhost",
                            .network = {},
                            .certificate = {},
                            .unavailable = Unavailable::NotFound};

// The first three crashes within a minute, the third at 2 s: the crashing page is shown then.
std::vector<Step> gave_up_at_2s() {
    // The minute is counted from the first of the three crashes and is half-open. A third crash at
    // 59 999 ms gives up, while one at exactly 60 s only arms the 2 s pause again. Cases that
    // append to this prefix start their quiet minute at the 2 s mark, so it ends at 62 s.
    return {{0s, crash(), "loading the page again", {}, true, Timer::Cancel},
            {1s, crash(), "loading the page again in 2 s", {}, false, Timer::Arm, 2s},
            {2s, crash(), "3 times within a minute", ShellPage::Kind::Crashing, false, Timer::Cancel}};
}

// Appends `after` to a copy of `before`. The appended steps keep their own times, which are
// offsets from the same start, not from the last step of `before`.
std::vector<Step> then(std::vector<Step> before, const std::vector<Step>& after) {
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// Network retries arm 2, 4, 8, 16 and 32 s, then 60 s rather than 64. A network change reloads at
// once, unless a reload began less than a second before. The change at 900 ms therefore arms 800
// ms, reaching 1700 ms, one second after the reload at 700 ms. After giving up at 2 s, nothing
// loads or shows before 62 s: a crash at 3 s arms 59 s, and a timer firing early at 40 s re-arms
// 22 s.
const std::vector<Case> kCases = {
    {"a crash reloads at once, a second within a minute after a pause, a third gives up",
     {{0s, crash(), "window \"main\": the web process crashed; loading the page again", {}, true,
       Timer::Cancel},
      {5s, crash(), "crashed; loading the page again in 2 s", {}, false, Timer::Arm, 2s},
      {7s, due(), "", {}, true, Timer::Cancel},
      {9s, crash(), "crashed, 3 times within a minute; showing an error page",
       ShellPage::Kind::Crashing, false, Timer::Cancel},
      // Nothing loads by itself once it gave up: no timer, and the network changing does nothing.
      {12s, due(), "", {}, false, Timer::Keep},
      {13s, network_change(), "", {}, false, Timer::Keep}}},
    {"crashes more than a minute apart each reload at once",
     {{0s, crash(Termination::MemoryLimit), "went over its memory limit; loading the page again", {},
       true, Timer::Cancel},
      {61s, crash(Termination::Ended), "ended; loading the page again", {}, true, Timer::Cancel},
      {122s, crash(), "crashed; loading the page again", {}, true, Timer::Cancel}}},
    {"a committed page does not forget recent crashes",
     {{0s, crash(), "loading the page again", {}, true, Timer::Cancel},
      {1s, committed(), "", {}, false, Timer::Cancel},
      {2s, crash(), "loading the page again in 2 s", {}, false, Timer::Arm, 2s},
      {4s, due(), "", {}, true, Timer::Cancel},
      {5s, committed(), "", {}, false, Timer::Cancel},
      {6s, crash(), "3 times within a minute", ShellPage::Kind::Crashing, false, Timer::Cancel}}},
    {"network failures retry after growing delays, capped at a minute, with one line",
     {{0s, refused(), "window \"main\": cannot reach norvela.com (connection refused); trying again by itself",
       ShellPage::Kind::Unreachable, false, Timer::Arm, 2s},
      {2s, due(), "", {}, true, Timer::Cancel},
      {2s, refused(), "", {}, false, Timer::Arm, 4s},
      {6s, due(), "", {}, true, Timer::Cancel},
      {6s, refused(), "", {}, false, Timer::Arm, 8s},
      {14s, due(), "", {}, true, Timer::Cancel},
      {14s, refused(), "", {}, false, Timer::Arm, 16s},
      {30s, due(), "", {}, true, Timer::Cancel},
      {30s, refused(), "", {}, false, Timer::Arm, 32s},
      {62s, due(), "", {}, true, Timer::Cancel},
      {62s, refused(), "", {}, false, Timer::Arm, 60s},
      {122s, due(), "", {}, true, Timer::Cancel},
      {122s, refused(), "", {}, false, Timer::Arm, 60s}}},
    {"a new reason during the retries is said once and shown",
     {{0s, refused(), "connection refused", ShellPage::Kind::Unreachable, false, Timer::Arm, 2s},
      {2s, due(), "", {}, true, Timer::Cancel},
      {2s, fail(network(NetworkFailure::NameNotResolved)), "(name not resolved)",
       ShellPage::Kind::Unreachable, false, Timer::Arm, 4s}}},
    {"the network changing retries at once, at most once a second",
     {{0s, refused(), "connection refused", ShellPage::Kind::Unreachable, false, Timer::Arm, 2s},
      {500ms, network_change(false), "", {}, false, Timer::Keep},
      {700ms, network_change(), "", {}, true, Timer::Cancel},
      {700ms, network_change(), "", {}, false, Timer::Keep},  // the retry is under way
      {800ms, refused(), "", {}, false, Timer::Arm, 4s},
      {900ms, network_change(), "", {}, false, Timer::Arm, 800ms},
      {1000ms, network_change(), "", {}, false, Timer::Keep},
      {1700ms, due(), "", {}, true, Timer::Cancel}}},
    {"a committed page ends the retries and starts the delays over",
     {{0s, refused(), "connection refused", ShellPage::Kind::Unreachable, false, Timer::Arm, 2s},
      {2s, due(), "", {}, true, Timer::Cancel},
      {2s, refused(), "", {}, false, Timer::Arm, 4s},
      {6s, due(), "", {}, true, Timer::Cancel},
      {7s, committed(), "", {}, false, Timer::Cancel},
      {8s, due(), "", {}, false, Timer::Keep},
      {8s, network_change(), "", {}, false, Timer::Keep},
      {20s, refused(), "connection refused", ShellPage::Kind::Unreachable, false, Timer::Arm, 2s}}},
    {"a refused certificate is shown, said each time, and never retried by itself",
     {{0s, fail(kBadCertificate),
       "window \"main\": the certificate of norvela.com is refused (unknown issuer); the page is not loaded",
       ShellPage::Kind::Certificate, false, Timer::Cancel},
      {5s, due(), "", {}, false, Timer::Keep},
      {6s, network_change(), "", {}, false, Timer::Keep},
      // The page's own button: one more line, the page already on screen.
      {9s, fail(kBadCertificate), "is refused (unknown issuer)", {}, false, Timer::Cancel}}},
    {"a certificate failure during network retries stops them",
     {{0s, refused(), "connection refused", ShellPage::Kind::Unreachable, false, Timer::Arm, 2s},
      {2s, due(), "", {}, true, Timer::Cancel},
      {2s, fail(kBadCertificate), "certificate", ShellPage::Kind::Certificate, false, Timer::Cancel},
      {4s, due(), "", {}, false, Timer::Keep}}},
    {"a load that fails for no network reason changes nothing",
     {{0s, fail(kCancelled), "", {}, false, Timer::Keep},
      {0s, refused(), "connection refused", ShellPage::Kind::Unreachable, false, Timer::Arm, 2s},
      {1s, fail(kCancelled), "", {}, false, Timer::Keep},
      {2s, due(), "", {}, true, Timer::Cancel}}},
    {"after giving up, the crashing page's own process dying shows it again a minute later, not before",
     then(gave_up_at_2s(),
          {{3s, crash(), "the web process crashed again; showing the error page again in 59 s", {},
            false, Timer::Arm, 59s},
           {4s, crash(Termination::Ended), "", {}, false, Timer::Keep},
           {10s, network_change(), "", {}, false, Timer::Keep},
           // A timer that fires early brings nothing forward.
           {40s, due(), "", {}, false, Timer::Arm, 22s},
           {62s, due(), "", ShellPage::Kind::Crashing, false, Timer::Cancel},
           {62500ms, crash(), "showing the error page again in 60 s", {}, false, Timer::Arm, 59500ms}})},
    {"after giving up, a load of the page's button that dies is answered after the quiet time too",
     then(gave_up_at_2s(),
          {{30s, crash(), "again in 32 s", {}, false, Timer::Arm, 32s},
           {62s, due(), "", ShellPage::Kind::Crashing, false, Timer::Cancel}})},
    {"once the quiet time is over, a dying process starts the count over",
     then(gave_up_at_2s(),
          {{70s, crash(), "crashed; loading the page again", {}, true, Timer::Cancel}})},
    {"a network failure after the crashing page retries only after the quiet time",
     then(gave_up_at_2s(),
          {{10s, refused(), "cannot reach norvela.com (connection refused)",
            ShellPage::Kind::Unreachable, false, Timer::Arm, 52s},
           {11s, network_change(), "", {}, false, Timer::Keep},
           {62s, due(), "", {}, true, Timer::Cancel},
           {62s, refused(), "", {}, false, Timer::Arm, 4s},
           {63s, network_change(), "", {}, true, Timer::Cancel}})},
    {"a retry timer that fires before the quiet time is over waits for the rest of it",
     then(gave_up_at_2s(),
          {{10s, refused(), "connection refused", ShellPage::Kind::Unreachable, false, Timer::Arm, 52s},
           {61s, due(), "", {}, false, Timer::Arm, 1s},
           {62s, due(), "", {}, true, Timer::Cancel}})},
    {"the third crash exactly a minute after the first counts two",
     {{0s, crash(), "loading the page again", {}, true, Timer::Cancel},
      {1s, crash(), "loading the page again in 2 s", {}, false, Timer::Arm, 2s},
      {60s, crash(), "loading the page again in 2 s", {}, false, Timer::Arm, 2s}}},
    {"the third crash just under a minute after the first gives up",
     {{0s, crash(), "loading the page again", {}, true, Timer::Cancel},
      {1s, crash(), "loading the page again in 2 s", {}, false, Timer::Arm, 2s},
      {59999ms, crash(), "3 times within a minute", ShellPage::Kind::Crashing, false, Timer::Cancel}}},
    {"the network changing during the crash pause loads nothing sooner",
     {{0s, crash(), "loading the page again", {}, true, Timer::Cancel},
      {5s, crash(), "loading the page again in 2 s", {}, false, Timer::Arm, 2s},
      {6s, network_change(), "", {}, false, Timer::Keep},
      {7s, due(), "", {}, true, Timer::Cancel}}},
    {"another host failing during the retries is said and shown, the delays go on",
     {{0s, refused(), "cannot reach norvela.com", ShellPage::Kind::Unreachable, false, Timer::Arm, 2s},
      {2s, due(), "", {}, true, Timer::Cancel},
      {2s, fail(network(NetworkFailure::ConnectionRefused, "files.norvela.com")),
       "cannot reach files.norvela.com (connection refused)", ShellPage::Kind::Unreachable, false,
       Timer::Arm, 4s},
      {6s, due(), "", {}, true, Timer::Cancel},
      {6s, fail(network(NetworkFailure::ConnectionRefused, "files.norvela.com")), "", {}, false,
       Timer::Arm, 8s}}},
    {"a network failure after the certificate page starts the retries",
     {{0s, fail(kBadCertificate), "certificate", ShellPage::Kind::Certificate, false, Timer::Cancel},
      {5s, refused(), "cannot reach norvela.com (connection refused); trying again by itself",
       ShellPage::Kind::Unreachable, false, Timer::Arm, 2s},
      {7s, due(), "", {}, true, Timer::Cancel}}},
    {"a page that cannot be shown is shown as such, said, and ends the retries",
     {{0s, refused(), "connection refused", ShellPage::Kind::Unreachable, false, Timer::Arm, 2s},
      {2s, due(), "", {}, true, Timer::Cancel},
      {2s, fail(kNotFound), "window \"main\": a page cannot be shown (not found); nothing is loaded by itself",
       ShellPage::Kind::Unavailable, false, Timer::Cancel},
      {4s, due(), "", {}, false, Timer::Keep},
      {5s, network_change(), "", {}, false, Timer::Keep}}},
    {"a crash while retrying replaces the retries and shows the page again when they fail",
     {{0s, refused(), "connection refused", ShellPage::Kind::Unreachable, false, Timer::Arm, 2s},
      {1s, crash(), "loading the page again", {}, true, Timer::Cancel},
      {1s, refused(), "connection refused", ShellPage::Kind::Unreachable, false, Timer::Arm, 2s}}},
};

// Lets each Case run as its own test instance through GetParam.
class LoadRecoverySequences : public ::testing::TestWithParam<Case> {};

// Every case starts from a new LoadRecovery for window "main". The start time is the clock's
// epoch, so only differences between step times matter.
TEST_P(LoadRecoverySequences, ReactAsExpected) {
    // The second argument is the host the crashing page names, as the last test checks.
    LoadRecovery recovery("main", "norvela.com");
    const Clock::time_point start{};
    int index = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        // The event receives the absolute time: the start plus the step's offset.
        const Reaction got = step.event(recovery, start + step.at);
        // An empty expected log demands no line at all, not merely any line.
        if (step.log.empty()) {
            EXPECT_EQ(got.log_line, std::nullopt);
        } else {
            // ASSERT_TRUE ends the case on failure, so the dereference below never reads an empty
            // optional.
            ASSERT_TRUE(got.log_line);
            EXPECT_THAT(*got.log_line, ::testing::HasSubstr(step.log));
            // A log line must be a single line, whatever it contains.
            EXPECT_EQ(got.log_line->find('\n'), std::string::npos);
        }
        // Only the kind of the shown page is compared here. Its host and reason are checked in the
        // separate test below.
        EXPECT_EQ(got.show ? std::optional(got.show->kind) : std::nullopt, step.show);
        EXPECT_EQ(got.load_page, step.load);
        EXPECT_EQ(got.timer, step.timer);
        if (step.timer == Timer::Arm) {
            EXPECT_EQ(got.delay, step.delay);
        }
    }
}

// gtest allows only letters, digits and underscores in parameter names, so every other character
// of the case name is dropped. The cast to unsigned char keeps isalnum defined for bytes above
// 127.
INSTANTIATE_TEST_SUITE_P(Table, LoadRecoverySequences, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) {
                             std::string name;
                             for (const char* c = row.param.name; *c != 0; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

// Checks the fields of the shown page that the table leaves out. A network page names the failing
// host and reason, while the crashing page names the window's own host, the last termination
// reason and the count.
TEST(LoadRecovery, PagesNameTheFailingHostAndTheReason) {
    LoadRecovery recovery("main", "norvela.com");
    const Clock::time_point start{};
    const auto shown = recovery.load_failed(network(NetworkFailure::TimedOut, "files.norvela.com"), start);
    ASSERT_TRUE(shown.show);
    EXPECT_EQ(shown.show->host, "files.norvela.com");
    EXPECT_EQ(shown.show->network, NetworkFailure::TimedOut);
    // The load failure before these does not count toward the crash limit. The third termination,
    // 2 s after the first, is the one that gives up, and it reports a count of 3.
    recovery.terminated(Termination::MemoryLimit, start + 1s);
    recovery.terminated(Termination::MemoryLimit, start + 2s);
    const auto gave_up = recovery.terminated(Termination::MemoryLimit, start + 3s);
    ASSERT_TRUE(gave_up.show);
    // The crashing page is the window's own page.
    EXPECT_EQ(gave_up.show->host, "norvela.com");
    EXPECT_EQ(gave_up.show->termination, Termination::MemoryLimit);
    EXPECT_EQ(gave_up.show->terminations, 3);
}

}  // namespace
}  // namespace shell::window
