#pragma once

// The run-time meaning of the packaging's WebView2 install mode: only the fixed-runtime mode
// does anything, setting WEBVIEW2_BROWSER_EXECUTABLE_FOLDER to the executable's folder joined with
// the mode's path before any webview exists. (WebKitGTK ignores the variable; it is set for
// parity with the Windows build and for programs that start helpers reading it.)

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/settings/packaging_platforms.hpp"

namespace shell::builder {

inline constexpr std::string_view kFixedRuntimeVariable = "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";

// The value the variable takes, or nothing for every mode but the fixed runtime, and when the
// executable's folder is not known.
[[nodiscard]] std::optional<std::filesystem::path> fixed_runtime_folder(
    const settings::WebviewInstallMode& mode,
    const std::optional<std::filesystem::path>& executable_folder);

// The running executable's folder (from /proc/self/exe), if it can be read.
[[nodiscard]] std::optional<std::filesystem::path> running_executable_folder();

// Sets the variable when the mode asks for it. A failure to set it is a fatal error naming the
// variable, the value and the system's error.
void apply_webview_install_mode(const settings::WebviewInstallMode& mode);

}  // namespace shell::builder
