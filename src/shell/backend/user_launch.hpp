#pragma once

// Programs that qel starts for the user (the default browser for a new-window request, a
// downloaded file's application, the file manager, GTK's print preview) must see the user's own
// environment, not the one WebKit's sandbox was set up with: qel points XDG_CACHE_HOME at its own
// cache folder for the whole process (confine_user_cache_to), which is the one folder the
// sandboxed web process may write. A browser started with that value would keep its HTTP cache
// there, where a compromised web process could plant entries for any site. Every launch goes
// through a launch context from here, which gives the started program the user's own value back
// (or none, when the user had none). WebKit's own children (web and network processes, bwrap,
// xdg-dbus-proxy) are not started through GIO's launch contexts and keep the confined value.
//
// D-Bus-activated applications are started by the bus, not by us, and ignore a launch context's
// environment.

#include <gtk/gtk.h>

#include <filesystem>

#include "shell/support/gobject_ptr.hpp"

namespace shell::backend {

// Points XDG_CACHE_HOME at `application_cache` for this process and its children, keeping the
// user's own value (or its absence) for user_launch_context. Call while the process has one
// thread, before GTK or WebKit start.
void confine_user_cache_to(const std::filesystem::path& application_cache);

// A launch context of `display` (startup notification, the display's name) whose programs get
// the user's own XDG_CACHE_HOME back, or none when the user had none.
[[nodiscard]] GObjectPtr<GAppLaunchContext> user_launch_context(GdkDisplay* display);

}  // namespace shell::backend
