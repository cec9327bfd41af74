#pragma once

// One WebKit web context with its website data manager: where a group of webviews keeps its
// browsing data (cookies, web storage, caches), and the shell's local protocol on top of it.
// Built in the engine's order: folders, data manager, context, cookie storage, protocol.

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "shell/support/gobject_ptr.hpp"
#include "shell/backend/local_asset_resolution.hpp"
#include "shell/backend/webview_folders.hpp"
#include "shell/backend/window_error.hpp"
#include "shell/support/result.hpp"
#include "shell/url/url.hpp"

namespace shell::backend {

enum class Ephemeral { No, Yes };

struct WebContextOptions {
    WebviewFolders folders;
    Ephemeral ephemeral = Ephemeral::No;  // keep nothing on disk
    std::optional<url::Url> proxy;        // every request through this proxy
};

class WebContext {
public:
    // Creates the folders (with their parents, mode 0700) unless ephemeral, then the engine's
    // objects. Fails when a folder cannot be created. `lookup` serves the local protocol.
    [[nodiscard]] static Result<std::shared_ptr<WebContext>, WindowError> create(
        const WebContextOptions& options, AssetLookup lookup);

    [[nodiscard]] WebKitWebContext* get() const { return context_.get(); }
    [[nodiscard]] const WebContextOptions& options() const { return options_; }

    WebContext(const WebContext&) = delete;
    WebContext& operator=(const WebContext&) = delete;

private:
    WebContext() = default;
    WebContextOptions options_;
    GObjectPtr<WebKitWebsiteDataManager> data_manager_;
    GObjectPtr<WebKitWebContext> context_;
};

}  // namespace shell::backend
