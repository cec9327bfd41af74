#pragma once

// The remembered permission answers of one web context: read once when the context is made,
// kept on it, and handed to WebKit for notifications at each web-process launch
// (`initialize-notification-permissions`, whose every answer replaces the whole list: both the
// allowed and the refused origins).

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "shell/permissions/permission_store.hpp"

namespace shell::backend {

// Reads the store from `data_folder` (absent: a store that keeps nothing on disk, as an
// incognito context's) and attaches it to `context`. Call before the context's first load.
void attach_permission_store(WebKitWebContext* context,
                             const std::optional<std::filesystem::path>& data_folder);

// The store attached to `context`; an empty in-memory one if none was.
[[nodiscard]] std::shared_ptr<permissions::PermissionStore> permission_store_of(
    WebKitWebContext* context);

}  // namespace shell::backend
