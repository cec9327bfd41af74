#pragma once

// A webview's requests for new windows (`target="_blank"` links, `window.open`) answered without
// a window of the shell's: http and https addresses go to the user's default browser (GIO's
// default handler for the address's scheme), anything else is refused with one line on standard
// error (shell/window/new_window_request.hpp decides). `window.open` then returns null.

#include <webkit2/webkit2.h>

#include <string>

namespace shell::backend {

// Connects the handlers to `webview`, which releases them with itself.
void attach_new_window_handoff(WebKitWebView* webview, const std::string& window_label);

}  // namespace shell::backend
