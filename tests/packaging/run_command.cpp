/*
 * Runs an external program synchronously through GLib and returns its exit code and both output
 * streams. A temporary directory removes itself with its contents when destroyed. describe only
 * joins arguments for failure messages.
 */
#include "packaging/run_command.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace qel_test::packaging {

CommandResult run_command(const std::vector<std::string>& argv,
                          const std::optional<std::filesystem::path>& working_directory) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        // g_spawn_sync takes char pointers. These point into argv's strings, which outlive the
        // call, and the list ends with a null.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    gchar* out = nullptr;
    gchar* err = nullptr;
    gint wait_status = 0;
    GError* error = nullptr;
    const gboolean started =
        g_spawn_sync(working_directory ? working_directory->c_str() : nullptr, args.data(), nullptr,
                     G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, &wait_status, &error);
    CommandResult result;
    if (!started) {
        // When the program cannot be started, the spawn error becomes err and exit_code stays -1.
        result.err = error->message;
        g_error_free(error);
        return result;
    }
    result.out = out != nullptr ? out : "";
    result.err = err != nullptr ? err : "";
    g_free(out);
    g_free(err);
    // A program ended by a signal did not exit normally, so exit_code keeps -1.
    if (WIFEXITED(wait_status)) {
        result.exit_code = WEXITSTATUS(wait_status);
    }
    return result;
}

std::string describe(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& arg : argv) {
        // No leading space: {"rpm", "--list"} gives "rpm --list".
        line += (line.empty() ? "" : " ") + arg;
    }
    return line;
}

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qel-packaging-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the created path. On failure the
    // test fails, and path_ keeps the unfilled pattern.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary directory from " << pattern;
    }
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace qel_test::packaging
