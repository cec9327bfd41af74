/*
 * Turns the fixed-runtime install mode into an environment variable that holds the executable's
 * folder joined with the mode's path. Every other mode leaves the environment untouched, and a
 * failed setenv is reported through runtime::fatal.
 */
#include "shell/builder/webview_install_mode.hpp"

#include <cstdlib>
#include <system_error>
#include <variant>

#include "shell/runtime/fatal.hpp"
#include "shell/runtime/system_error.hpp"

namespace shell::builder {

std::optional<std::filesystem::path> fixed_runtime_folder(
    const settings::WebviewInstallMode& mode,
    const std::optional<std::filesystem::path>& executable_folder) {
    const auto* fixed = std::get_if<settings::FixedRuntime>(&mode);
    // A mode that is not the fixed runtime, or an executable folder that is not known, yields
    // nothing, so no variable is set.
    if (fixed == nullptr || !executable_folder) return std::nullopt;
    return *executable_folder / fixed->path;
}

std::optional<std::filesystem::path> running_executable_folder() {
    std::error_code error;
    // /proc/self/exe is Linux's link to the running binary; the error_code overload reports a
    // failure instead of throwing.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.has_parent_path()) return std::nullopt;
    return executable.parent_path();
}

void apply_webview_install_mode(const settings::WebviewInstallMode& mode) {
    if (!std::holds_alternative<settings::FixedRuntime>(mode)) return;
    const auto folder = fixed_runtime_folder(mode, running_executable_folder());
    if (!folder) return;
    const std::string name(kFixedRuntimeVariable);
    // The final 1 overwrites any value the environment already holds.
    if (::setenv(name.c_str(), folder->c_str(), 1) != 0) {
        runtime::fatal("failed to set environment variable " + name + " to \"" + folder->string() +
                       "\": " + runtime::SystemError::last().debug_text());
    }
}

}  // namespace shell::builder
