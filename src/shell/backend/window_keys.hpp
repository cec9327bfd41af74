#pragma once

// The browser keys and mouse buttons of a window (shell/window/key_actions.hpp decides what each
// does): reload, reload bypassing the cache, back, forward, print. The page has F5, Ctrl+R and
// Ctrl+P first: WebKitGTK hands a key the page left alone back to the window, where a handler
// connected after the window's own sees exactly those. Alt+Left / Alt+Right, which it never
// hands back, are taken before the view; the mouse's back and forward buttons on the view itself.
//
// On the shell's own pages reloading loads the window's page; going back or forward passes over
// the shell's pages left in the history. Printing opens GTK's print dialog for the page.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace shell::backend {

// Connects the handlers; they go with `webview`. `page_address` is the window's page.
void attach_window_keys(GtkWindow* window, WebKitWebView* webview, const std::string& window_label,
                        const std::string& page_address);

}  // namespace shell::backend
