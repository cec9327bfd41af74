#pragma once

// The application's per-user directories on Linux, after the XDG Base Directory Specification
// (https://specifications.freedesktop.org/basedir-spec/latest/): the data folder serves for both
// the roaming and the local application data, beside the config and cache folders. Each
// directory is the base folder joined with the application's identifier, unless the settings'
// directory override says otherwise.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/settings/shell_settings.hpp"

namespace shell::paths {

// The environment variables that the base folders come from; absent = not set.
struct XdgEnvironment {
    std::optional<std::string> home{};
    std::optional<std::string> data_home{};    // XDG_DATA_HOME
    std::optional<std::string> config_home{};  // XDG_CONFIG_HOME
    std::optional<std::string> cache_home{};   // XDG_CACHE_HOME
};

// Reads HOME and the three XDG variables from the process environment.
[[nodiscard]] XdgEnvironment read_xdg_environment();

// The per-user base folders; absent when neither the variable nor HOME gives one.
struct UserBaseFolders {
    std::optional<std::filesystem::path> data{};    // XDG_DATA_HOME, else ~/.local/share
    std::optional<std::filesystem::path> config{};  // XDG_CONFIG_HOME, else ~/.config
    std::optional<std::filesystem::path> cache{};   // XDG_CACHE_HOME, else ~/.cache
    friend bool operator==(const UserBaseFolders&, const UserBaseFolders&) = default;
};

// A variable counts only when set to an absolute path (the XDG rule: empty or relative values
// are ignored); HOME likewise. Everything else falls back to HOME's default, or is absent.
[[nodiscard]] UserBaseFolders user_base_folders(const XdgEnvironment& environment);

// user_base_folders(read_xdg_environment()).
[[nodiscard]] UserBaseFolders user_base_folders_from_environment();

struct AppDirectories {
    std::optional<std::filesystem::path> config{};
    std::optional<std::filesystem::path> data{};        // roaming application data
    std::optional<std::filesystem::path> local_data{};  // local application data
    std::optional<std::filesystem::path> cache{};
    std::optional<std::filesystem::path> log{};
    friend bool operator==(const AppDirectories&, const AppDirectories&) = default;
};

// Derives the directories: base folder / identifier for each kind, local data / identifier /
// "logs" for the log directory. A single-directory override gives that directory for every kind,
// with "caches" below it for the cache and "logs" for the log; a per-kind override replaces the
// kinds it names and leaves the others derived.
[[nodiscard]] AppDirectories app_directories(
    const UserBaseFolders& bases, std::string_view identifier,
    const std::optional<settings::DirectoryOverride>& directory_override);

// Where the webview keeps its browsing data and its cache.
struct WebviewFolders {
    std::optional<std::filesystem::path> data{};   // the local application-data directory
    std::optional<std::filesystem::path> cache{};  // the cache directory
    friend bool operator==(const WebviewFolders&, const WebviewFolders&) = default;
};

[[nodiscard]] WebviewFolders webview_folders(const AppDirectories& directories);

}  // namespace shell::paths
