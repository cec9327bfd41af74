#include "shell/builder/webview_folders.hpp"

#include <glib.h>

#include <variant>

namespace shell::builder {

UserBaseDirectories user_base_directories() {
    return UserBaseDirectories{.data = g_get_user_data_dir(), .cache = g_get_user_cache_dir()};
}

backend::WebviewFolders application_webview_folders(
    std::string_view identifier, const std::optional<settings::DirectoryOverride>& override,
    const UserBaseDirectories& base) {
    backend::WebviewFolders folders{.data = base.data / identifier, .cache = base.cache / identifier};
    if (!override) return folders;
    if (const auto* single = std::get_if<settings::SingleDirectoryOverride>(&*override)) {
        return backend::WebviewFolders{.data = single->directory,
                                       .cache = single->directory / "caches"};
    }
    const auto& per_kind = std::get<settings::PerKindDirectoryOverride>(*override);
    if (per_kind.local_data) folders.data = *per_kind.local_data;
    if (per_kind.cache) folders.cache = *per_kind.cache;
    return folders;
}

backend::WebviewFolders window_webview_folders(
    const backend::WebviewFolders& application,
    const std::optional<std::filesystem::path>& window_data_directory) {
    if (!window_data_directory) return application;
    return backend::WebviewFolders{.data = application.data / *window_data_directory,
                                   .cache = application.cache};
}

}  // namespace shell::builder
