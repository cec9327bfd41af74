/*
 * Gives a window's webview folders: the application's cache, with the window's data directory
 * replacing the data folder when it names one.
 */
#include "shell/builder/webview_folders.hpp"

namespace shell::builder {

backend::WebviewFolders window_webview_folders(
    const backend::WebviewFolders& application,
    const std::optional<std::filesystem::path>& window_data_directory) {
    if (!window_data_directory) return application;
    // For example, data "/d" with window "w" gives "/d/w"; an absolute window path replaces the
    // data folder outright under filesystem's operator/.
    return backend::WebviewFolders{
        .data = application.data ? *application.data / *window_data_directory : *window_data_directory,
        .cache = application.cache};
}

}  // namespace shell::builder
