#pragma once

// Where a group of webviews keeps its browsing data and its caches. An absent folder (the user's
// base folders could not be found) leaves WebKit at its own default place for that kind.

#include <filesystem>
#include <optional>

namespace shell::backend {

struct WebviewFolders {
    std::optional<std::filesystem::path> data;   // cookies, web storage, IndexedDB, ...
    std::optional<std::filesystem::path> cache;  // HTTP cache and other rebuildable data

    friend bool operator==(const WebviewFolders&, const WebviewFolders&) = default;
};

}  // namespace shell::backend
