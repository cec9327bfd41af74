/*
 * Registers the local scheme on a web context with a callback that answers each request from the
 * stored lookup. The callback accepts only the host "localhost", resolves the path, and hands the
 * bytes to WebKit as a memory stream with their MIME type; any other outcome finishes with the
 * same not-found error. The context holds the lookup on the heap and deletes it through the
 * destroy function it was registered with.
 */
#include "shell/backend/local_protocol.hpp"

#include <gio/gio.h>

#include <exception>
#include <memory>
#include <string>

#include "shell/support/gobject_ptr.hpp"
#include "shell/settings/local_protocol.hpp"

namespace shell::backend {

namespace {

constexpr std::string_view kLocalHost = "localhost";

// The error's text names nothing of the address: the page chose it, and an error's text may end
// up in front of the user.
void finish_not_found(WebKitURISchemeRequest* request) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, kLocalNotFoundText));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

// Every path through here finishes the request, either with a stream or with the not-found error.
void answer(WebKitURISchemeRequest* request, gpointer data) noexcept {
    const auto& lookup = *static_cast<const AssetLookup*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    const std::string path_text = path == nullptr ? "" : path;
    try {
        GUri* parsed = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE,
                                   nullptr);
        // The host must be exactly "localhost" (case included); an address that does not parse, or
        // has no host, is answered as not found.
        const bool own_host = parsed != nullptr && g_uri_get_host(parsed) != nullptr &&
                              kLocalHost == g_uri_get_host(parsed);
        if (parsed != nullptr) g_uri_unref(parsed);
        std::optional<LocalAsset> asset;
        if (own_host) asset = resolve_local_asset(lookup, path_text);
        if (!asset) {
            finish_not_found(request);
            return;
        }
        // The vector's storage is given to GBytes without a copy: ownership moves to the free
        // function only once GBytes exists, and the stream keeps the bytes alive after this
        // function drops its reference.
        auto holder = std::make_unique<std::vector<std::uint8_t>>(std::move(asset->bytes));
        const auto size = static_cast<gint64>(holder->size());
        GBytes* bytes = g_bytes_new_with_free_func(
            holder->data(), holder->size(),
            [](gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); },
            holder.get());
        holder.release();
        auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
        g_bytes_unref(bytes);
        webkit_uri_scheme_request_finish(request, stream.get(), size, asset->mime_type.c_str());
    } catch (const std::exception&) {
        // A lookup that failed for want of resources finds nothing; no exception leaves WebKit's
        // callback.
        finish_not_found(request);
    }
}

}  // namespace

void register_local_protocol(WebKitWebContext* context, AssetLookup lookup) {
    // Copied into a std::string to pass WebKit a terminated C string.
    const std::string scheme(settings::kLocalProtocolScheme);
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), &answer, new AssetLookup(std::move(lookup)),
        [](gpointer data) { delete static_cast<AssetLookup*>(data); });
}

}  // namespace shell::backend
