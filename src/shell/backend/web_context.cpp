#include "shell/backend/web_context.hpp"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>

#include "shell/backend/downloads.hpp"
#include "shell/backend/local_protocol.hpp"
#include "shell/backend/permission_store_glue.hpp"
#include "shell/backend/shell_page_protocol.hpp"
#include "shell/runtime/system_error.hpp"

namespace shell::backend {

namespace {

std::optional<WindowError> make_folder(const std::optional<std::filesystem::path>& folder,
                                       const char* what) {
    if (folder && g_mkdir_with_parents(folder->c_str(), 0700) != 0) {
        const auto error = runtime::SystemError::last();
        return WindowError{.message = std::string("cannot create the webview ") + what +
                                      " folder \"" + folder->string() + "\": " + error.text()};
    }
    return std::nullopt;
}

}  // namespace

Result<std::shared_ptr<WebContext>, WindowError> WebContext::create(const WebContextOptions& options,
                                                                    AssetLookup lookup) {
    std::shared_ptr<WebContext> made(new WebContext());
    made->options_ = options;
    if (options.ephemeral == Ephemeral::Yes) {
        made->data_manager_ = adopt(webkit_website_data_manager_new_ephemeral());
    } else {
        if (auto error = make_folder(options.folders.data, "data")) return Failure{*error};
        if (auto error = make_folder(options.folders.cache, "cache")) return Failure{*error};
        const auto& data = options.folders.data;
        const auto& cache = options.folders.cache;
        made->data_manager_ = adopt(webkit_website_data_manager_new(
            "base-data-directory", data ? data->c_str() : nullptr, "base-cache-directory",
            cache ? cache->c_str() : nullptr, nullptr));
    }
    if (options.proxy) {
        const std::string proxy = options.proxy->href();
        WebKitNetworkProxySettings* proxy_settings = webkit_network_proxy_settings_new(proxy.c_str(),
                                                                                       nullptr);
        webkit_website_data_manager_set_network_proxy_settings(
            made->data_manager_.get(), WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy_settings);
        webkit_network_proxy_settings_free(proxy_settings);
    }

    made->context_ = adopt(webkit_web_context_new_with_website_data_manager(made->data_manager_.get()));
    // The pages are remote content: their web processes run confined (bubblewrap, with
    // xdg-dbus-proxy for the buses). This must come before the context starts any web process.
    webkit_web_context_set_sandbox_enabled(made->context_.get(), TRUE);

    if (options.ephemeral == Ephemeral::No && options.folders.data) {
        // Cookies live in the data folder and survive the run. (Web storage and the rest follow
        // the data manager's base folders.)
        const auto cookies = *options.folders.data / "cookies.sqlite";
        webkit_cookie_manager_set_persistent_storage(
            webkit_website_data_manager_get_cookie_manager(made->data_manager_.get()),
            cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    // The remembered permission answers, before any web process starts (an incognito context
    // keeps them for the run only).
    attach_permission_store(made->context_.get(), options.ephemeral == Ephemeral::No
                                                      ? options.folders.data
                                                      : std::nullopt);
    register_local_protocol(made->context_.get(), std::move(lookup));
    register_shell_page_protocol(made->context_.get());
    attach_downloads(made->context_.get());
    return made;
}

}  // namespace shell::backend
