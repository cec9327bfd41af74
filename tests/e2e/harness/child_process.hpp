#pragma once

// Child processes of a test: started with an exact argument list and environment, standard
// output and standard error each sent to a file, waited for with a limit and killed by their own
// id when a test ends early.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qel::e2e {

using Environment = std::map<std::string, std::string>;

// How a child ended.
struct ExitStatus {
    std::optional<int> code;    // set when it exited
    std::optional<int> signal;  // set when a signal ended it

    [[nodiscard]] std::string describe() const;
};

class ChildProcess {
public:
    struct Options {
        std::vector<std::string> argv;
        Environment environment;
        std::filesystem::path stdout_file;
        std::filesystem::path stderr_file;
    };

    // Starts the child; throws std::runtime_error when it cannot be started.
    explicit ChildProcess(Options options);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept;
    // Kills the child (SIGKILL) if it still runs, and reaps it.
    ~ChildProcess();

    [[nodiscard]] pid_t pid() const { return pid_; }

    // Waits up to `limit` for the child to end. Absent when it still runs.
    std::optional<ExitStatus> wait_for_exit(std::chrono::milliseconds limit);
    // Sends `signal_number` and waits for the end.
    ExitStatus stop(int signal_number, std::chrono::milliseconds limit);

    [[nodiscard]] std::string stdout_text() const;
    [[nodiscard]] std::string stderr_text() const;

private:
    Options options_;
    pid_t pid_ = -1;
    std::optional<ExitStatus> ended_;
};

// Runs a command to its end (limit: two minutes) and gives its status; output goes to `log`.
ExitStatus run_command(const std::vector<std::string>& argv, const std::filesystem::path& log);

// The environment a child of the tests starts from: PATH and a UTF-8 locale only.
Environment base_environment();

std::string read_file(const std::filesystem::path& path);

}  // namespace qel::e2e
