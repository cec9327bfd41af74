/*
 * Turns locale names into dictionary languages in two passes: the first strips codeset and
 * modifier and drops empty, C, POSIX and repeated names, keeping first-seen order; the second
 * drops a bare language that a territory name among them covers.
 */
#include "shell/window/spelling_languages.hpp"

#include <algorithm>

namespace shell::window {

namespace {

// "fr_FR.UTF-8@euro" -> "fr_FR"
std::string_view without_codeset_and_modifier(std::string_view name) {
    // With neither '.' nor '@', find_first_of gives npos and the whole name is kept.
    return name.substr(0, name.find_first_of(".@"));
}

std::string_view language_of(std::string_view name) { return name.substr(0, name.find('_')); }

}  // namespace

std::vector<std::string> spelling_languages(std::span<const std::string_view> locale_names) {
    std::vector<std::string> names;
    for (const std::string_view locale : locale_names) {
        const std::string_view name = without_codeset_and_modifier(locale);
        if (name.empty() || name == "C" || name == "POSIX") continue;
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        names.emplace_back(name);
    }
    std::vector<std::string> languages;
    for (const std::string& name : names) {
        const bool bare = name.find('_') == std::string::npos;
        // For {"fr_FR", "fr", "en"}, "fr" is covered by "fr_FR" and dropped, and "en" stays,
        // giving {"fr_FR", "en"}.
        const bool covered = bare && std::any_of(names.begin(), names.end(), [&](const std::string& other) {
            return other != name && language_of(other) == name;
        });
        if (!covered) languages.push_back(name);
    }
    return languages;
}

}  // namespace shell::window
