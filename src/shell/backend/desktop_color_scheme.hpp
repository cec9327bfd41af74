#pragma once

// GTK's dark-theme preference follows the desktop's colour scheme: asked of the desktop portal's
// Settings interface when the follower starts, without waiting for the answer, and followed
// through its SettingChanged signal while the program runs. GTK's windows (their theme variant,
// which the window manager draws the title bar from) and WebKit's pages (prefers-color-scheme)
// follow the preference live. What each answer means is shell/appearance's decision.

#include <gio/gio.h>

#include <memory>
#include <optional>

#include "shell/settings/window_appearance.hpp"

namespace shell::backend {

class DesktopColorScheme {
public:
    // Starts on `bus`, the session bus (null: there is none, and nothing changes). `window_theme`:
    // the theme the windows' settings name, which wins over the desktop. Call once GTK is
    // initialised, as early as possible: the answer then comes before the first page is drawn.
    [[nodiscard]] static std::unique_ptr<DesktopColorScheme> follow(
        GDBusConnection* bus, std::optional<settings::Theme> window_theme);

    // Stops following; a question still on its way is cancelled.
    ~DesktopColorScheme();
    DesktopColorScheme(const DesktopColorScheme&) = delete;
    DesktopColorScheme& operator=(const DesktopColorScheme&) = delete;

    struct State;

private:
    DesktopColorScheme() = default;
    std::unique_ptr<State> state_;
};

}  // namespace shell::backend
