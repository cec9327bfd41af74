#pragma once

// The folders where a webview keeps its browsing data and its caches: the per-user data and cache
// directories joined with the application identifier, unless the settings override them.

#include <filesystem>
#include <optional>
#include <string_view>

#include "shell/backend/webview_folders.hpp"
#include "shell/settings/shell_settings.hpp"

namespace shell::builder {

// The per-user base directories of the platform (on Linux: XDG_DATA_HOME and XDG_CACHE_HOME).
struct UserBaseDirectories {
    std::filesystem::path data;
    std::filesystem::path cache;
};

// The platform's, as GLib reads them.
[[nodiscard]] UserBaseDirectories user_base_directories();

// Without an override: <data>/<identifier> and <cache>/<identifier>. A one-directory override
// gives that directory and its "caches" folder; a per-kind override replaces the kinds it names
// (the local-data kind for the data folder) and keeps the derived ones for the others.
[[nodiscard]] backend::WebviewFolders application_webview_folders(
    std::string_view identifier, const std::optional<settings::DirectoryOverride>& override,
    const UserBaseDirectories& base);

// The folders of one window: its own data directory, when it names one, in place of the
// application's data folder (a relative one is taken inside the application's data folder).
[[nodiscard]] backend::WebviewFolders window_webview_folders(
    const backend::WebviewFolders& application,
    const std::optional<std::filesystem::path>& window_data_directory);

}  // namespace shell::builder
