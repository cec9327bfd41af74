/*
 * Runs external programs for the tests with posix_spawn and collects their exit status. A
 * ChildProcess starts its program in the constructor, with stdin from /dev/null, stdout and stderr
 * truncated into the given files, an environment built only from Options, and its own process
 * group. wait_for_exit polls waitpid and caches the result in ended_, and stop and the destructor
 * check that cache so the child is reaped once. run_command wraps this for short commands with a
 * two-minute limit.
 */
#include "e2e/harness/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace qel::e2e {

// An ExitStatus with neither code nor signal, as given after a failed or timed-out wait, reads as
// still running.
std::string ExitStatus::describe() const {
    if (code) return "exit code " + std::to_string(*code);
    if (signal) return std::string("signal ") + strsignal(*signal);
    return "still running";
}

namespace {

// Anything that did not exit normally is treated as killed by a signal; waitpid is called without
// WUNTRACED, so stopped children are not reported here.
ExitStatus from_wait_status(int status) {
    if (WIFEXITED(status)) return ExitStatus{.code = WEXITSTATUS(status), .signal = std::nullopt};
    return ExitStatus{.code = std::nullopt, .signal = WTERMSIG(status)};
}

}  // namespace

ChildProcess::ChildProcess(Options options) : options_(std::move(options)) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options_.stdout_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options_.stderr_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<char*> argv;
    // The pointers point into the strings held in options_.argv; argv[0] is also the path spawned,
    // since posix_spawn does not search PATH.
    for (auto& arg : options_.argv) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // env_text must outlive posix_spawn because envp points into its strings.
    std::vector<std::string> env_text;
    for (const auto& [name, value] : options_.environment) env_text.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // The child starts with default signal handling and mask; it gets its own process group so
    // that stopping it never reaches the test.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    // Group 0 makes a new process group whose id is the child's pid.
    posix_spawnattr_setpgroup(&attributes, 0);

    const int code = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number instead of setting errno, so `code` goes to strerror
    // directly.
    if (code != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + options_.argv[0] + ": " + std::strerror(code));
    }
}

// The moved-from object gets pid -1, so its destructor does nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : options_(std::move(other.options_)),
      pid_(std::exchange(other.pid_, -1)),
      ended_(other.ended_) {}

ChildProcess::~ChildProcess() {
    // A still-running child is killed outright and reaped, waiting up to ten seconds.
    if (pid_ > 0 && !ended_) stop(SIGKILL, std::chrono::seconds(10));
}

std::optional<ExitStatus> ChildProcess::wait_for_exit(std::chrono::milliseconds limit) {
    // Once reaped, the pid may belong to another process, so the cached status is returned without
    // calling waitpid again.
    if (ended_) return ended_;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t got = waitpid(pid_, &status, WNOHANG);
        if (got == pid_) {
            ended_ = from_wait_status(status);
            return ended_;
        }
        // Any waitpid error other than an interrupt ends the wait with an empty status, which
        // describe reports as still running.
        if (got < 0 && errno != EINTR) {
            ended_ = ExitStatus{};
            return ended_;
        }
        // Polled every 10 ms; a zero limit checks once.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Sends `signal_number`, waits up to `limit`, then escalates to SIGKILL with ten more seconds; if
// even that does not reap the child, an empty status is returned.
ExitStatus ChildProcess::stop(int signal_number, std::chrono::milliseconds limit) {
    if (ended_) return *ended_;
    ::kill(pid_, signal_number);
    if (auto status = wait_for_exit(limit)) return *status;
    ::kill(pid_, SIGKILL);
    return wait_for_exit(std::chrono::seconds(10)).value_or(ExitStatus{});
}

// Each file is read whole at call time, so the text may be partial while the child still runs.
std::string ChildProcess::stdout_text() const { return read_file(options_.stdout_file); }
std::string ChildProcess::stderr_text() const { return read_file(options_.stderr_file); }

ExitStatus run_command(const std::vector<std::string>& argv, const std::filesystem::path& log) {
    ChildProcess child({.argv = argv,
                        .environment = base_environment(),
                        .stdout_file = log,
                        .stderr_file = log.string() + ".err"});
    // A command still running after two minutes gives an empty status, and the ChildProcess
    // destructor then kills it.
    return child.wait_for_exit(std::chrono::minutes(2)).value_or(ExitStatus{});
}

// A fixed, minimal environment, so commands inherit nothing else from the test runner.
Environment base_environment() {
    return {{"PATH", "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"}, {"LANG", "C.UTF-8"}};
}

// A file that cannot be opened yields an empty string.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace qel::e2e
