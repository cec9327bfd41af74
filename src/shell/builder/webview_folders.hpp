#pragma once

// The folders where one window's webview keeps its browsing data and its caches.

#include <filesystem>
#include <optional>

#include "shell/backend/webview_folders.hpp"

namespace shell::builder {

// The application's folders, with the window's own data directory, when it names one, in place
// of the data folder (a relative one is taken inside the application's data folder).
[[nodiscard]] backend::WebviewFolders window_webview_folders(
    const backend::WebviewFolders& application,
    const std::optional<std::filesystem::path>& window_data_directory);

}  // namespace shell::builder
