/*
 * Turns the environment and the settings' override into the application's directories.
 * read_xdg_environment captures the raw variables, and user_base_folders resolves them against
 * HOME. app_directories then joins the identifier onto each base before it applies any override,
 * and webview_folders picks two of the results. Wherever a step lacks an absolute base, the result
 * is an absent path rather than a guessed one.
 */
#include "shell/paths/app_directories.hpp"

#include <cstdlib>

namespace shell::paths {
namespace {

using std::filesystem::path;

// An unset variable gives nothing, and one set to an empty string gives an empty string;
// absolute_or_absent later treats the two alike.
std::optional<std::string> environment_value(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<path> absolute_or_absent(const std::optional<std::string>& value) {
    if (!value || value->empty()) {
        return std::nullopt;
    }
    path p(*value);
    // A relative value such as "tmp/data" is dropped, not resolved against the working directory.
    if (!p.is_absolute()) {
        return std::nullopt;
    }
    return p;
}

std::optional<path> base_folder(const std::optional<std::string>& variable,
                                const std::optional<path>& home, const char* below_home) {
    // With XDG_CONFIG_HOME unset and HOME=/home/user, the config base comes out as
    // /home/user/.config; a relative HOME gives no base at all.
    if (auto set = absolute_or_absent(variable)) {
        return set;
    }
    if (!home) {
        return std::nullopt;
    }
    return *home / below_home;
}

std::optional<path> joined(const std::optional<path>& base, std::string_view identifier) {
    if (!base) {
        return std::nullopt;
    }
    return *base / identifier;
}

}  // namespace

XdgEnvironment read_xdg_environment() {
    return XdgEnvironment{.home = environment_value("HOME"),
                          .data_home = environment_value("XDG_DATA_HOME"),
                          .config_home = environment_value("XDG_CONFIG_HOME"),
                          .cache_home = environment_value("XDG_CACHE_HOME")};
}

UserBaseFolders user_base_folders(const XdgEnvironment& environment) {
    const std::optional<path> home = absolute_or_absent(environment.home);
    return UserBaseFolders{.data = base_folder(environment.data_home, home, ".local/share"),
                           .config = base_folder(environment.config_home, home, ".config"),
                           .cache = base_folder(environment.cache_home, home, ".cache")};
}

UserBaseFolders user_base_folders_from_environment() {
    return user_base_folders(read_xdg_environment());
}

AppDirectories app_directories(const UserBaseFolders& bases, std::string_view identifier,
                               const std::optional<settings::DirectoryOverride>& directory_override) {
    // data and local_data both come from the data base, so without an override they are the same
    // path.
    AppDirectories derived{.config = joined(bases.config, identifier),
                           .data = joined(bases.data, identifier),
                           .local_data = joined(bases.data, identifier),
                           .cache = joined(bases.cache, identifier),
                           .log = std::nullopt};
    // The log directory follows local data: with no data base, there is no log directory either.
    if (derived.local_data) {
        derived.log = *derived.local_data / "logs";
    }
    if (!directory_override) {
        return derived;
    }
    if (const auto* single = std::get_if<settings::SingleDirectoryOverride>(&*directory_override)) {
        return AppDirectories{.config = single->directory,
                              .data = single->directory,
                              .local_data = single->directory,
                              .cache = single->directory / "caches",
                              .log = single->directory / "logs"};
    }
    // Any override that is not the single-directory kind is taken to be the per-kind one; std::get
    // throws if the variant holds anything else.
    const auto& per_kind = std::get<settings::PerKindDirectoryOverride>(*directory_override);
    const auto either = [](const std::optional<path>& chosen, const std::optional<path>& fallback) {
        return chosen ? chosen : fallback;
    };
    // A per-kind local_data override leaves the log under the derived local data, not under the
    // override, unless log is overridden too.
    return AppDirectories{.config = either(per_kind.config, derived.config),
                          .data = either(per_kind.data, derived.data),
                          .local_data = either(per_kind.local_data, derived.local_data),
                          .cache = either(per_kind.cache, derived.cache),
                          .log = either(per_kind.log, derived.log)};
}

WebviewFolders webview_folders(const AppDirectories& directories) {
    return WebviewFolders{.data = directories.local_data, .cache = directories.cache};
}

}  // namespace shell::paths
