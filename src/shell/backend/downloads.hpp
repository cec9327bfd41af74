#pragma once

// Every download of a web context: saved whole into the desktop's download folder
// (g_get_user_special_dir, created when missing; the home folder when none is named) under the
// site's suggested name made safe, never over a file already there (shell/downloads), shown in a
// bar of the window it came from (download_bar.hpp). A download that fails or is cancelled leaves
// nothing under its name, says so in its bar and writes one line to standard error.

#include <webkit2/webkit2.h>

namespace shell::backend {

// Handles the downloads of `context` from now on; the context releases the handler with itself.
void attach_downloads(WebKitWebContext* context);

}  // namespace shell::backend
