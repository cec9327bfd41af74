#pragma once

// The languages the page's text fields are spell checked in: the user's own, as the locale names
// them (GLib's g_get_language_names(), most wanted first: "fr_FR.UTF-8", "fr_FR", "fr", "C").
// The engine keeps those it has a dictionary for; with none, spell checking stays off.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell::window {

// The dictionary languages to ask the engine for, most wanted first, each once: the locale
// names without their codeset and modifier ("fr_FR.UTF-8@euro" is "fr_FR"), without the C and
// POSIX locales, and without a bare language ("fr") that a name with a territory ("fr_FR")
// already stands for (the engine's dictionary lookup falls back from "fr_FR" to "fr" by itself,
// and every language asked for is one more dictionary loaded). Empty when the locale has none.
[[nodiscard]] std::vector<std::string> spelling_languages(std::span<const std::string_view> locale_names);

}  // namespace shell::window
