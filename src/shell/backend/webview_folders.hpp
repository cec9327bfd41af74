#pragma once

// Where a group of webviews keeps its browsing data and its caches.

#include <filesystem>

namespace shell::backend {

struct WebviewFolders {
    std::filesystem::path data;   // cookies, web storage, IndexedDB, ...
    std::filesystem::path cache;  // HTTP cache and other rebuildable data

    friend bool operator==(const WebviewFolders&, const WebviewFolders&) = default;
};

}  // namespace shell::backend
