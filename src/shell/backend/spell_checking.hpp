#pragma once

// Spell checking in the page's text fields, in the languages of the user's locale that have a
// dictionary (shell/window/spelling_languages.hpp names them); off when none has one, since the
// engine would otherwise check in the first dictionary installed, whatever its language. The
// engine loads its dictionaries on this thread, and a large one takes a good part of a second:
// they are set once the window's first load has finished, not while it starts.

#include <webkit2/webkit2.h>

namespace shell::backend {

// Sets spell checking up for the web context of `webview` when the webview's first load
// finishes (once a context: later webviews of the same context find it done).
void attach_spell_checking(WebKitWebView* webview);

}  // namespace shell::backend
