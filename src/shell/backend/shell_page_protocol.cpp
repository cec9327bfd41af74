/*
 * Serves the shell's own page over a custom URI scheme. register_shell_page_protocol registers the
 * scheme on a context and marks it local, set_shell_page stores HTML on a webview as object data,
 * and the scheme handler answers each request with the asking webview's HTML, and only at the one
 * exact address.
 */
#include "shell/backend/shell_page_protocol.hpp"

#include <gio/gio.h>

#include <memory>

#include "shell/support/gobject_ptr.hpp"

namespace shell::backend {

namespace {

constexpr const char* kPageKey = "qel-shell-page";

void answer(WebKitURISchemeRequest* request, gpointer) noexcept {
    WebKitWebView* webview = webkit_uri_scheme_request_get_web_view(request);
    const auto* html = webview == nullptr
                           ? nullptr
                           : static_cast<const std::string*>(g_object_get_data(G_OBJECT(webview), kPageKey));
    if (html == nullptr || webkit_uri_scheme_request_get_uri(request) != std::string_view(kShellPageAddress)) {
        GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page of the shell"));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    // g_bytes_new copies the HTML and the memory stream takes its own reference to the bytes, so
    // the local reference is dropped at once.
    GBytes* bytes = g_bytes_new(html->data(), html->size());
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(html->size()),
                                     "text/html");
}

}  // namespace

void register_shell_page_protocol(WebKitWebContext* context) {
    const std::string scheme(kShellPageScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), &answer, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_local(
        webkit_web_context_get_security_manager(context), scheme.c_str());
}

void set_shell_page(WebKitWebView* webview, std::string html) {
    g_object_set_data_full(G_OBJECT(webview), kPageKey, new std::string(std::move(html)),
                           [](gpointer held) { delete static_cast<std::string*>(held); });
}

bool is_shell_page(std::string_view uri) {
    return uri.starts_with(kShellPageScheme) && uri.substr(kShellPageScheme.size()).starts_with(":");
}

}  // namespace shell::backend
