#include "shell/runtime/sandbox_trial.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

using shell::runtime::sandbox_switched_off;
using shell::runtime::sandbox_trial_failure;
using shell::runtime::SandboxTrial;
using shell::runtime::TrialEnd;
using shell::runtime::webkit_uses_bubblewrap;

TEST(SandboxSwitch, AnyValueButZeroTurnsWebKitsSandboxOff) {
    const struct {
        const char* value;
        bool off;
    } cases[] = {{nullptr, false}, {"0", false}, {"1", true}, {"", true}, {"yes", true}, {"00", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(sandbox_switched_off(c.value), c.off) << (c.value ? c.value : "(unset)");
    }
}

TEST(SandboxHost, InsideFlatpakOrASnapWebKitRunsNoBubblewrapOfItsOwn) {
    const struct {
        bool flatpak;
        const char* snap;
        const char* snap_name;
        const char* snap_revision;
        bool bubblewrap;
    } cases[] = {
        {false, nullptr, nullptr, nullptr, true},
        {true, nullptr, nullptr, nullptr, false},
        {false, "/snap/qel/7", "qel", "7", false},
        // SNAP alone is set by other programs too: WebKit wants all three.
        {false, "/snap/qel/7", nullptr, nullptr, true},
        {false, "/snap/qel/7", "qel", nullptr, true},
        {false, nullptr, "qel", "7", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(webkit_uses_bubblewrap(c.flatpak, c.snap, c.snap_name, c.snap_revision), c.bubblewrap)
            << c.flatpak << " " << (c.snap ? c.snap : "-") << " " << (c.snap_name ? c.snap_name : "-")
            << " " << (c.snap_revision ? c.snap_revision : "-");
    }
}

TEST(SandboxTrialFailure, NamesWhatBubblewrapSaidAndHowItEnded) {
    const std::string bwrap = "/usr/bin/bwrap";
    const std::string cannot = "bubblewrap (/usr/bin/bwrap) cannot make the web process's sandbox: ";
    // Plain fields, the trial's end made in the loop: GCC 12 at -O3 takes strings built inside a
    // table of records for uninitialised.
    const struct {
        TrialEnd::Kind kind;
        int value;
        const char* said;
        const char* text;  // after `cannot`; null: the sandbox can be made
    } cases[] = {
        {TrialEnd::Kind::Exited, 0, "", nullptr},
        // Whatever it says, a trial that ran /bin/true means the sandbox can be made.
        {TrialEnd::Kind::Exited, 0, "bwrap: warning\n", nullptr},
        {TrialEnd::Kind::Exited, 1, "bwrap: setting up uid map: Permission denied\n",
         "bwrap: setting up uid map: Permission denied (exit code 1)"},
        {TrialEnd::Kind::Exited, 1, "bwrap: Can't mount proc on /newroot/proc: Operation not permitted\r\n\n",
         "bwrap: Can't mount proc on /newroot/proc: Operation not permitted (exit code 1)"},
        {TrialEnd::Kind::Exited, 3, "", "it said nothing (exit code 3)"},
        {TrialEnd::Kind::Signalled, SIGSEGV, "", "(killed by signal 11)"},
    };
    for (const auto& c : cases) {
        const TrialEnd end{.kind = c.kind, .value = c.value, .said = c.said};
        const auto expected =
            c.text == nullptr ? std::nullopt : std::optional<std::string>(cannot + c.text);
        EXPECT_EQ(sandbox_trial_failure(bwrap, end), expected) << c.said;
    }
    const TrialEnd not_started{.kind = TrialEnd::Kind::NotStarted, .value = ENOENT, .said = ""};
    EXPECT_EQ(sandbox_trial_failure(bwrap, not_started),
              "bubblewrap (/usr/bin/bwrap) cannot be started: No such file or directory");
}

// A stand-in for bubblewrap: a shell script with `body`.
std::string fake_bubblewrap(const std::string& name, const std::string& body) {
    const auto dir = std::filesystem::temp_directory_path() / ("qel-sandbox-trial-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path.string();
}

TEST(SandboxTrial, RunsTheProgramWithTheSandboxsArgumentsAndReadsItsEnd) {
    // The stand-ins check that they were given the namespaces and mounts of a web process and the
    // command to run, and say so the way bubblewrap does.
    const std::string expected =
        "--unshare-pid --unshare-uts --unshare-ipc --unshare-net --die-with-parent --ro-bind / / "
        "--dev /dev --proc /proc /bin/true";
    const std::string check = "[ \"$*\" = \"" + expected + "\" ] || { echo \"bwrap: unexpected: $*\" >&2; exit 9; }\n";
    const std::string fine = fake_bubblewrap("fine", check + "exit 0");
    const std::string refused = fake_bubblewrap(
        "refused", check + "echo 'bwrap: setting up uid map: Permission denied' >&2\nexit 1");
    const std::string killed = fake_bubblewrap("killed", check + "kill -KILL $$");
    const std::string missing = fake_bubblewrap("x", "") + "-missing";
    const struct {
        std::string program;
        std::optional<std::string> failure;
    } cases[] = {
        {fine, std::nullopt},
        {refused, "bubblewrap (" + refused +
                      ") cannot make the web process's sandbox: bwrap: setting up uid map: Permission "
                      "denied (exit code 1)"},
        {killed, "bubblewrap (" + killed + ") cannot make the web process's sandbox: (killed by signal 9)"},
        {missing, "bubblewrap (" + missing + ") cannot be started: No such file or directory"},
    };
    for (const auto& c : cases) {
        auto trial = SandboxTrial::start(c.program);
        EXPECT_EQ(trial.wait(), c.failure) << c.program;
    }
}

TEST(SandboxTrial, EndsWithBubblewrapEvenWhenWhatItStartedStillHoldsItsStandardError) {
    // A process left behind by the trial keeps the pipe of its standard error open; the trial's
    // end is bubblewrap's own. A watchdog ends that process if the wait is still blocked on it
    // after a generous while.
    const auto dir = std::filesystem::path(fake_bubblewrap("x", "")).parent_path();
    const auto pid_file = dir / "lingering.pid";
    std::filesystem::remove(pid_file);
    const std::string lingering = fake_bubblewrap(
        "lingering", "sleep 600 &\necho $! > '" + pid_file.string() +
                         "'\necho 'bwrap: Creating new namespace failed: Operation not permitted' >&2\nexit 1");
    const auto end_lingering = [&] {
        std::ifstream in(pid_file);
        pid_t pid = 0;
        if (in >> pid && pid > 0) ::kill(pid, SIGKILL);
    };
    std::atomic<bool> waited{false};
    std::atomic<bool> rescued{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !waited; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!waited) {
            rescued = true;
            end_lingering();
        }
    });
    auto trial = SandboxTrial::start(lingering);
    const auto failure = trial.wait();
    waited = true;
    watchdog.join();
    end_lingering();
    EXPECT_FALSE(rescued) << "the wait lasted as long as the process bubblewrap left behind";
    EXPECT_EQ(failure, "bubblewrap (" + lingering +
                           ") cannot make the web process's sandbox: bwrap: Creating new namespace "
                           "failed: Operation not permitted (exit code 1)");
}

}  // namespace
