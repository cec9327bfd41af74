#pragma once

// The strip above a window's page where the shell's bars stand (GTK info bars: a permission a
// site asks for, a download), one above the other. The window's content is a vertical box of the
// strip and the webview; the strip takes no room while it holds no bar, so the window's minimum
// still applies to the page alone.

#include <webkit2/webkit2.h>

namespace shell::backend {

// The window's content for `webview`: the strip above it, the webview filling the rest. The
// strip is recorded on the webview for bar_strip_of. The box is floating (the window sinks it).
[[nodiscard]] GtkWidget* make_window_content(WebKitWebView* webview);

// The strip of the window that shows `webview`, or nullptr when it is not in a window of the
// shell (or the window is gone). Bars are added with add_bar.
[[nodiscard]] GtkBox* bar_strip_of(WebKitWebView* webview);

// Shows `bar` in `strip`, below the bars already there.
void add_bar(GtkBox* strip, GtkWidget* bar);

}  // namespace shell::backend
