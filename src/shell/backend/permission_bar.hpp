#pragma once

// A webview's permission requests put to the user: WebKit's `permission-request` becomes a GTK
// info bar in the window's bar strip ("norvela.com souhaite vous envoyer des notifications",
// "Autoriser", "Refuser"; closing it refuses this time), answered from the web context's
// remembered answers when there is one; `query-permission-state` (navigator.permissions.query)
// is answered from the same answers. What is asked, named and kept is decided by
// permissions::PermissionRequests, which this file feeds with the webview's commits and web
// process ends.

#include <webkit2/webkit2.h>

namespace shell::backend {

// Call once the webview exists, before it loads anything. Everything it connects is released
// with the webview; a pending request is refused when the webview goes.
void attach_permission_requests(WebKitWebView* webview);

}  // namespace shell::backend
