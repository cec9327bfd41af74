#pragma once

// Where the shell's own pages live (the pages a window shows in place of its page when the page
// cannot be shown): "qel-shell://page/", a scheme of the shell's own, registered as local so
// that no web page can navigate or link to it, and served from what the host set for the asking
// webview alone. Its address is neither the application's origin nor one the page channel counts
// as local, and the page scripts (the channel's bridge, global scripts) are not injected into it,
// so a shell page holds no bridge and no key.

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace shell::backend {

inline constexpr std::string_view kShellPageScheme = "qel-shell";
inline constexpr const char* kShellPageAddress = "qel-shell://page/";

// The block list for every user script the shell adds to its webviews (webkit_user_script_new).
inline constexpr const char* const kShellPagePatterns[] = {"qel-shell://*/*", nullptr};

// Registers the scheme on `context`.
void register_shell_page_protocol(WebKitWebContext* context);

// What `webview` is served at the shell page's address from now on.
void set_shell_page(WebKitWebView* webview, std::string html);

// Whether `uri` is an address of the shell's own pages.
[[nodiscard]] bool is_shell_page(std::string_view uri);

}  // namespace shell::backend
