#pragma once

// The desktop's colour scheme, as the desktop portal's Settings interface gives it (namespace
// "org.freedesktop.appearance", key "color-scheme": 0 no preference, 1 prefer dark, 2 prefer
// light; any other value counts as no preference), turned into GTK's dark-theme preference.
// A theme that the windows' settings name wins over the desktop.
//
// The functions take the portal's messages as GDBus hands them over (GVariant tuples, borrowed)
// and never fail: a message of an unexpected shape is no preference.

#include <glib.h>

#include <optional>

#include "shell/settings/window_appearance.hpp"

namespace shell::appearance {

inline constexpr const char* kPortalBusName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalObjectPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
inline constexpr const char* kAppearanceNamespace = "org.freedesktop.appearance";
inline constexpr const char* kColorSchemeKey = "color-scheme";

// What GTK's "gtk-application-prefer-dark-theme" is set to.
enum class DarkThemePreference {
    Dark,     // true
    Light,    // false
    Toolkit,  // GTK's own value (its settings file, XSETTINGS): what it is without the shell
};

// The Settings method that reads one value, from the reply "(v)" to the Properties.Get of the
// interface's "version": "ReadOne" from version 2 on, else "Read" (the only one of version 1).
// `version_reply` may be null (no answer).
[[nodiscard]] const char* read_method(GVariant* version_reply);

// From the reply "(v)" to Read (whose value is a variant inside the variant) or ReadOne (the value
// itself); null when the portal is not there or answered with an error.
[[nodiscard]] DarkThemePreference preference_from_reply(std::optional<settings::Theme> window_theme,
                                                        GVariant* reply);

// From the parameters "(ssv)" of a SettingChanged signal: the preference when the colour scheme
// is what changed, absent for any other setting.
[[nodiscard]] std::optional<DarkThemePreference> preference_after_change(
    std::optional<settings::Theme> window_theme, GVariant* parameters);

}  // namespace shell::appearance
