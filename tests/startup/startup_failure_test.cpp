// Start-up failures that need no display: each runs a real program (qel itself, or qel's entry
// point linked with a failing launch-context library) and checks its standard error and its end.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <map>
#include <regex>
#include <string>

#include "e2e/harness/child_process.hpp"

namespace {

using namespace std::chrono_literals;
using qel::e2e::ChildProcess;
using qel::e2e::ExitStatus;

// How a child run ended, as an exit code or a signal in ExitStatus, and everything it wrote to
// standard error.
struct Outcome {
    ExitStatus status;
    std::string err;
};

// Runs program with the given environment and waits up to 60 seconds. A child still running then
// is stopped with SIGKILL and given 10 more seconds. HOME is set to the output folder.
Outcome run_program(const std::string& program, qel::e2e::Environment environment) {
    const auto dir = std::filesystem::path(QEL_BINARY_DIR) / "startup-test-output";
    std::filesystem::create_directories(dir);
    static int runs = 0;
    // Combining the test process id with a per-process counter keeps each run's .out and .err
    // files apart, even when several test binaries run at once.
    const std::string stem = std::to_string(::getpid()) + "-" + std::to_string(++runs);
    environment["HOME"] = dir.string();
    ChildProcess child({.argv = {program},
                        .environment = environment,
                        .stdout_file = dir / (stem + ".out"),
                        .stderr_file = dir / (stem + ".err")});
    auto status = child.wait_for_exit(60s);
    if (!status) status = child.stop(SIGKILL, 10s);
    return Outcome{.status = *status, .err = child.stderr_text()};
}

// The report header of thread `name` at a place in `file`.
std::string header_pattern(const std::string& name, const std::string& file) {
    // Matches a line such as "\nthread 'main' (1234) failed at src/main.cpp:12:5:\n", where the
    // number in parentheses, the line and the column may be any digits.
    return "\nthread '" + name + "' \\([0-9]+\\) failed at " + file + ":[0-9]+:[0-9]+:\n";
}

// The closing line written when no backtrace is asked for. The backtrace test shows it is left out
// under QEL_BACKTRACE=1.
const std::string kNote =
    "note: run with `QEL_BACKTRACE=1` environment variable to display a backtrace\n";

TEST(StartupFailure, ThreadThatCannotStartIsReportedOnMainWithTheSystemError) {
    auto environment = qel::e2e::base_environment();
    // The preloaded library returns EAGAIN only for an 8 MiB stack request. The report shows this
    // as code 11, WouldBlock, and it comes from main because the worker never started.
    environment["LD_PRELOAD"] = QEL_FAIL_THREAD_START_LIBRARY;
    const Outcome result = run_program(QEL_BINARY, environment);
    EXPECT_EQ(result.status.code, 101) << result.status.describe();
    // regex_match needs the whole of standard error to match, so it must begin with the header's
    // newline and end right after the note.
    EXPECT_TRUE(std::regex_match(
        result.err,
        std::regex(header_pattern("main", "src/main.cpp") +
                   "unable to create thread with 8MiB stack: Os \\{ code: 11, kind: WouldBlock, "
                   "message: \"Resource temporarily unavailable\" \\}\n" + kNote)))
        << result.err;
}

// The failing builder calls fatal on the worker, so the header names launch-context-creator. The
// fixed line must follow the worker's note.
TEST(StartupFailure, FailingContextBuilderReportsOnTheWorkerThenTheFixedLine) {
    const Outcome result = run_program(QEL_WITH_FAILING_CONTEXT, qel::e2e::base_environment());
    EXPECT_EQ(result.status.code, 101) << result.status.describe();
    EXPECT_TRUE(std::regex_match(
        result.err,
        std::regex(header_pattern("launch-context-creator", "src/main.cpp") +
                   "the launch context cannot be built in this test\n" + kNote +
                   "the generated launch context failed during its creation\n")))
        << result.err;
}

TEST(StartupFailure, FailingContextBuilderWithBacktraceSwitchShowsTheWorkersBacktrace) {
    auto environment = qel::e2e::base_environment();
    environment["QEL_BACKTRACE"] = "1";
    const Outcome result = run_program(QEL_WITH_FAILING_CONTEXT, environment);
    EXPECT_EQ(result.status.code, 101);
    // With QEL_BACKTRACE=1 a backtrace follows the message where the note would be, and the fixed
    // line still ends the output.
    EXPECT_THAT(result.err, ::testing::HasSubstr("built in this test\nstack backtrace:\n"));
    EXPECT_THAT(result.err, ::testing::Not(::testing::HasSubstr("note:")));
    EXPECT_THAT(result.err,
                ::testing::EndsWith("\nthe generated launch context failed during its creation\n"));
}

// The exhausting library asks operator new for 1 << 62 bytes, printed as 4611686018427387904. The
// run must end by SIGABRT rather than with an exit code.
TEST(StartupFailure, FailedAllocationWritesItsLineAndAborts) {
    const Outcome result = run_program(QEL_WITH_EXHAUSTING_CONTEXT, qel::e2e::base_environment());
    EXPECT_EQ(result.status.signal, SIGABRT) << result.status.describe();
    EXPECT_EQ(result.err, "memory allocation of 4611686018427387904 bytes failed\n" + kNote);
}

TEST(StartupFailure, NoDisplayIsABuildFailure) {
    // Neither DISPLAY nor WAYLAND_DISPLAY: the whole report.
    const Outcome unset = run_program(QEL_BINARY, qel::e2e::base_environment());
    EXPECT_EQ(unset.status.code, 101) << unset.status.describe();
    // The French prefix and the EventLoopCreation(NoDisplay(...)) wrapping are matched literally,
    // with their parentheses escaped for the regex.
    EXPECT_TRUE(std::regex_match(
        unset.err, std::regex(header_pattern("main", "src/main.cpp") +
                              "impossible de lancer qel: EventLoopCreation\\(NoDisplay\\(\"cannot "
                              "open display: neither DISPLAY nor WAYLAND_DISPLAY is set\"\\)\\)\n" +
                              kNote)))
        << unset.err;
}

// An X display nobody serves on this machine (other programs may run X servers of their own,
// some with a socket folder of their own but the machine's abstract sockets).
std::string absent_x_display() {
    // Abstract unix sockets appear in /proc/net/unix with a leading @. This catches an X server
    // listening only on the abstract name, even when no file exists under /tmp/.X11-unix.
    const std::string sockets = qel::e2e::read_file("/proc/net/unix");
    // Counts up from 97 until a number has no socket file, no abstract socket and no lock file;
    // the loop has no upper bound.
    for (int n = 97;; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (!std::filesystem::exists(socket) && sockets.find("@" + socket + "\n") == std::string::npos &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
            return ":" + std::to_string(n);
        }
    }
}

TEST(StartupFailure, NoDisplayNamesEveryDisplaySettingThatWasTried) {
    // Displays that do not exist; a Wayland session whose compositor is gone.
    const std::string x = absent_x_display();
    // Each detail is what the message must contain. A lone display setting is named by its value
    // alone. With two or more settings, each appears as NAME=value: WAYLAND_DISPLAY before
    // DISPLAY, then GDK_BACKEND last. This order differs from the map's alphabetical one.
    const struct {
        std::map<std::string, std::string> settings;
        std::string detail;
    } cases[] = {
        {{{"DISPLAY", x}}, "cannot open display: " + x},
        {{{"WAYLAND_DISPLAY", "/nonexistent/wayland-0"}}, "cannot open display: /nonexistent/wayland-0"},
        {{{"WAYLAND_DISPLAY", "/nonexistent/wayland-0"}, {"GDK_BACKEND", "wayland"}},
         "cannot open display: WAYLAND_DISPLAY=/nonexistent/wayland-0, GDK_BACKEND=wayland"},
        {{{"DISPLAY", x}, {"WAYLAND_DISPLAY", "/nonexistent/wayland-0"}},
         "cannot open display: WAYLAND_DISPLAY=/nonexistent/wayland-0, DISPLAY=" + x},
        {{{"DISPLAY", x}, {"WAYLAND_DISPLAY", "/nonexistent/wayland-0"}, {"GDK_BACKEND", "x11"}},
         "cannot open display: WAYLAND_DISPLAY=/nonexistent/wayland-0, DISPLAY=" + x + ", GDK_BACKEND=x11"},
        {{{"GDK_BACKEND", "x11"}},
         "cannot open display: neither DISPLAY nor WAYLAND_DISPLAY is set, GDK_BACKEND=x11"},
        // An empty setting is no setting.
        {{{"DISPLAY", x}, {"WAYLAND_DISPLAY", ""}}, "cannot open display: " + x},
    };
    for (const auto& c : cases) {
        auto environment = qel::e2e::base_environment();
        // Each setting is assigned on top of base_environment, so an empty value still reaches the
        // child as a variable set to nothing.
        for (const auto& [name, value] : c.settings) environment[name] = value;
        const Outcome result = run_program(QEL_BINARY, environment);
        EXPECT_EQ(result.status.code, 101) << c.detail << ": " << result.status.describe();
        // Only the detail differs between cases, so a substring check is enough; the full report's
        // shape is checked by NoDisplayIsABuildFailure.
        EXPECT_THAT(result.err, ::testing::HasSubstr("impossible de lancer qel: EventLoopCreation(NoDisplay(\"" +
                                                     c.detail + "\"))\n"));
    }
}

}  // namespace
