/*
 * Runs bubblewrap once with the namespaces and mounts of a web process, and turns how it ended
 * into a message for the user, or none on success. `start` spawns the command from
 * `sandbox_trial_command` with its standard error on a pipe, and returns at once. `wait` calls
 * `collect`, which reaps the child, drains the pipe into a `TrialEnd`, and hands that to
 * `sandbox_trial_failure`. A failed spawn is stored as an errno and reported through the same
 * path. The destructor kills and reaps any child nobody collected; a moved-from object owns
 * neither child nor pipe.
 */
#include "shell/runtime/sandbox_trial.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

extern char** environ;

namespace shell::runtime {

namespace {

// Bubblewrap's message is a line or two; more is not kept.
constexpr std::size_t kKeptText = 4096;

// Only trailing newlines, carriage returns and spaces are dropped, so bubblewrap's closing newline
// does not land inside the message; leading text is kept.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

bool sandbox_switched_off(const char* switch_value) {
    // Unset (null) and "0" leave the sandbox on; "1", "yes" or any other value turns it off.
    return switch_value != nullptr && std::strcmp(switch_value, "0") != 0;
}

bool webkit_uses_bubblewrap(bool inside_flatpak, const char* snap, const char* snap_name,
                            const char* snap_revision) {
    // A Snap counts only when all three variables are set; SNAP alone still counts as outside, so
    // bubblewrap is taken to be in use.
    const bool inside_snap = snap != nullptr && snap_name != nullptr && snap_revision != nullptr;
    return !inside_flatpak && !inside_snap;
}

std::vector<std::string> sandbox_trial_command(const std::string& bubblewrap) {
    // The system read-only first, then the fresh /dev and /proc over it, as for a web process.
    return {bubblewrap,        "--unshare-pid", "--unshare-uts", "--unshare-ipc",
            "--unshare-net",   "--die-with-parent", "--ro-bind", "/",
            "/",               "--dev",         "/dev",          "--proc",
            "/proc",           "/bin/true"};
}

std::optional<std::string> sandbox_trial_failure(const std::string& bubblewrap, const TrialEnd& end) {
    const std::string who = "bubblewrap (" + bubblewrap + ")";
    const std::string said = trimmed(end.said);
    switch (end.kind) {
        // Here `value` is an errno, from a failed pipe2, posix_spawn or waitpid.
        case TrialEnd::Kind::NotStarted:
            return who + " cannot be started: " + std::strerror(end.value);
        case TrialEnd::Kind::Signalled:
            // Example: a trial killed by signal 9 that wrote nothing gives "bubblewrap
            // (/usr/bin/bwrap) cannot make the web process's sandbox: (killed by signal 9)".
            return who + " cannot make the web process's sandbox: " +
                   (said.empty() ? "" : said + " ") + "(killed by signal " +
                   std::to_string(end.value) + ")";
        case TrialEnd::Kind::Exited:
            if (end.value == 0) return std::nullopt;
            // Example: exit code 1 with nothing written gives "... sandbox: it said nothing (exit
            // code 1)".
            return who + " cannot make the web process's sandbox: " +
                   (said.empty() ? "it said nothing" : said) + " (exit code " +
                   std::to_string(end.value) + ")";
    }
    // Reached only for a kind outside the three enumerators.
    return std::nullopt;
}

SandboxTrial::SandboxTrial(std::string bubblewrap, pid_t child, int error_pipe, int start_error)
    : bubblewrap_(std::move(bubblewrap)),
      child_(child),
      error_pipe_(error_pipe),
      start_error_(start_error) {}

// The source is left with -1 in both handles, so its destructor neither kills nor waits, and the
// child is reaped only once.
SandboxTrial::SandboxTrial(SandboxTrial&& other) noexcept
    : bubblewrap_(std::move(other.bubblewrap_)),
      child_(std::exchange(other.child_, -1)),
      error_pipe_(std::exchange(other.error_pipe_, -1)),
      start_error_(other.start_error_) {}

SandboxTrial::~SandboxTrial() {
    // SIGKILL first so that the blocking waitpid in collect returns promptly; collect then reaps
    // the child and closes the pipe.
    if (child_ > 0) ::kill(child_, SIGKILL);
    if (child_ > 0 || error_pipe_ >= 0) (void)collect();
}

SandboxTrial SandboxTrial::start(std::string bubblewrap) {
    int pipe_ends[2];
    // O_CLOEXEC keeps both ends from being inherited as they are; the dup2 below gives the child
    // its own stderr copy of the write end, which does not carry the flag.
    if (::pipe2(pipe_ends, O_CLOEXEC) < 0) return SandboxTrial(std::move(bubblewrap), -1, -1, errno);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);

    const auto command = sandbox_trial_command(bubblewrap);
    std::vector<char*> argv;
    // The pointers point into `command`, which stays alive until posix_spawn has returned; the
    // null at the end terminates the list as execve requires.
    for (const auto& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = -1;
    // posix_spawn rather than posix_spawnp, so `bubblewrap` is used as a path and not looked up in
    // PATH. It returns an error number instead of setting errno, which is why `spawned` becomes
    // the start error. The child gets the caller's current environment.
    const int spawned = ::posix_spawn(&child, bubblewrap.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    // The parent's write end is closed before this test in both cases, so reads of the pipe reach
    // end-of-file once the child and its descendants close theirs.
    if (spawned != 0) {
        ::close(pipe_ends[0]);
        return SandboxTrial(std::move(bubblewrap), -1, -1, spawned);
    }
    return SandboxTrial(std::move(bubblewrap), child, pipe_ends[0], 0);
}

TrialEnd SandboxTrial::collect() {
    TrialEnd end;
    if (child_ <= 0) {
        end.kind = TrialEnd::Kind::NotStarted;
        end.value = start_error_;
    } else {
        // Bubblewrap's end first: the processes it started may hold the pipe a little longer,
        // and what it wrote (a line or two, far less than the pipe holds) is in the pipe by then.
        int status = 0;
        pid_t waited = -1;
        // Retried only on EINTR; any other failure is reported as NotStarted with that errno.
        do {
            waited = ::waitpid(child_, &status, 0);
        } while (waited < 0 && errno == EINTR);
        // Cleared before the outcome is examined, so the destructor never signals or waits for a
        // pid that is already reaped or could not be waited for.
        child_ = -1;
        if (waited < 0) {
            end.kind = TrialEnd::Kind::NotStarted;
            end.value = errno;
        } else if (WIFSIGNALED(status)) {
            end.kind = TrialEnd::Kind::Signalled;
            end.value = WTERMSIG(status);
        } else {
            end.kind = TrialEnd::Kind::Exited;
            end.value = WEXITSTATUS(status);
        }
    }
    // The pipe is made non-blocking because descendants of bubblewrap may still hold the write
    // end, and a blocking read would wait for them. With nothing buffered, read returns -1 with
    // EAGAIN and the loop stops.
    if (error_pipe_ >= 0) {
        ::fcntl(error_pipe_, F_SETFL, ::fcntl(error_pipe_, F_GETFL) | O_NONBLOCK);
        char buffer[512];
        for (;;) {
            const ssize_t got = ::read(error_pipe_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            // The limit is checked before each append of up to 512 bytes, so the kept text can
            // pass kKeptText by less than one read: at most 4095 + 512 = 4607 bytes.
            if (got <= 0 || end.said.size() >= kKeptText) break;
            end.said.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(error_pipe_);
        error_pipe_ = -1;
    }
    return end;
}

std::optional<std::string> SandboxTrial::wait() { return sandbox_trial_failure(bubblewrap_, collect()); }

}  // namespace shell::runtime
