#pragma once

// Which responses a webview downloads instead of showing: attachments (Content-Disposition:
// attachment) and any type the view cannot show, in the main frame and in subframes alike. The
// engine's own policy downloads attachments but drops every other type it cannot show without a
// word (an `application/zip` link does nothing). `<a download>`, `blob:` and `data:` downloads
// are the engine's own and reach the same download handling (downloads.hpp).

#include <webkit2/webkit2.h>

namespace shell::backend {

// Connects the response policy to `webview`, which releases it with itself.
void attach_download_policy(WebKitWebView* webview);

}  // namespace shell::backend
