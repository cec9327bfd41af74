#pragma once

// A trial run of bubblewrap before the first page loads. WebKit starts every web process (and
// the D-Bus proxy in front of it) inside bubblewrap; where bubblewrap cannot make its namespaces
// (distributions that restrict unprivileged user namespaces, some containers) WebKit ends the
// process with a trap and no word of ours. The trial asks bubblewrap for the namespaces and
// mounts WebKit asks for, running /bin/true, so that the shell can fail with a report of its own
// instead. A trial of the user namespace alone would miss the /proc and loopback failures of
// containers.
//
// The trial runs alongside the display's opening: `start` spawns it and returns at once, `wait`
// collects it. Plain POSIX, no GLib: it starts before GTK does.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace shell::runtime {

// The bubblewrap WebKitGTK runs (the path it was built with).
inline constexpr const char* kBubblewrap = "/usr/bin/bwrap";

// WebKit's own switch that runs web processes without bubblewrap.
inline constexpr const char* kSandboxSwitch = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";

// Whether WebKit's switch, with this value (null when unset), turns its sandbox off: WebKit
// takes any value but "0".
[[nodiscard]] bool sandbox_switched_off(const char* switch_value);

// Whether WebKit starts its web processes in bubblewrap at all: not inside Flatpak (where
// `/.flatpak-info` exists; it asks flatpak-spawn for a sandbox instead) nor inside a Snap (SNAP,
// SNAP_NAME and SNAP_REVISION all set). Where it does not, the trial would judge a sandbox that
// nobody makes. The `snap_*` values are the variables' (null when unset).
[[nodiscard]] bool webkit_uses_bubblewrap(bool inside_flatpak, const char* snap, const char* snap_name,
                                          const char* snap_revision);

// The trial's command line: `bubblewrap` with the namespaces and mounts of a web process,
// running /bin/true.
[[nodiscard]] std::vector<std::string> sandbox_trial_command(const std::string& bubblewrap);

// How a trial ended.
struct TrialEnd {
    enum class Kind { Exited, Signalled, NotStarted };
    Kind kind = Kind::Exited;
    int value = 0;     // the exit code, the signal, or the errno of the failed start
    std::string said;  // what bubblewrap wrote on its standard error
};

// What the user is told when `end` shows that bubblewrap cannot make the sandbox; absent when
// the trial succeeded.
[[nodiscard]] std::optional<std::string> sandbox_trial_failure(const std::string& bubblewrap,
                                                               const TrialEnd& end);

class SandboxTrial {
public:
    // Spawns the trial of `bubblewrap`. A failure to spawn is kept and given by `wait`.
    [[nodiscard]] static SandboxTrial start(std::string bubblewrap = kBubblewrap);

    SandboxTrial(SandboxTrial&& other) noexcept;
    SandboxTrial& operator=(SandboxTrial&&) = delete;
    SandboxTrial(const SandboxTrial&) = delete;
    // A trial nobody waited for is ended and collected.
    ~SandboxTrial();

    // Waits until the trial has ended; gives what went wrong, or absent when the sandbox can be
    // made. Call once.
    [[nodiscard]] std::optional<std::string> wait();

private:
    SandboxTrial(std::string bubblewrap, pid_t child, int error_pipe, int start_error);
    TrialEnd collect();

    std::string bubblewrap_;
    pid_t child_ = -1;
    int error_pipe_ = -1;  // read end of the trial's standard error
    int start_error_ = 0;  // errno of a failed spawn
};

}  // namespace shell::runtime
