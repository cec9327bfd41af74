#pragma once

// Runs a real tool for a packaging test and collects what it printed.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qel_test::packaging {

struct CommandResult {
    int exit_code = -1;  // -1 when the command could not be started or did not exit normally
    std::string out;
    std::string err;
};

// Runs `argv` (argv[0] looked up in PATH) in `working_directory` or the current one, without a
// shell, and waits for it.
CommandResult run_command(const std::vector<std::string>& argv,
                          const std::optional<std::filesystem::path>& working_directory = std::nullopt);

// The command line, for failure messages.
std::string describe(const std::vector<std::string>& argv);

// A fresh directory under the system's temporary folder, removed with everything in it when the
// value goes.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace qel_test::packaging
