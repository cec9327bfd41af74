#pragma once

// A page's notifications reach the desktop through WebKit's own path (the desktop's
// notification service, org.freedesktop.Notifications), under the application's name; when the
// user activates one, WebKit runs the page's `onclick` and the shell brings the page's window to
// the front, which WebKit does not do.

#include <webkit2/webkit2.h>

#include <string>

namespace shell::backend {

// The name the desktop shows for the program's notifications (GLib's application name, which
// WebKit sends with each one). Set once; later calls change nothing.
void name_application(const std::string& name);

// Presents the window of `webview` when one of its notifications is activated. WebKit's showing
// of the notification goes on as without it.
void attach_desktop_notifications(WebKitWebView* webview);

}  // namespace shell::backend
