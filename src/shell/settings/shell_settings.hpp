#pragma once

// The configuration record of the application that the shell runs: its names, its windows, its
// security settings, where its pages come from, its packaging and its plugins' settings.

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/settings/frontend_settings.hpp"
#include "shell/settings/packaging_settings.hpp"
#include "shell/settings/security_settings.hpp"
#include "shell/settings/window_spec.hpp"

namespace shell::settings {

struct TrayIconSettings {
    std::optional<std::string> id{};
    std::filesystem::path icon_path{};
    bool icon_as_template = false;
    bool menu_on_left_click = true;
    std::optional<std::string> title{};
    std::optional<std::string> tooltip{};
    friend bool operator==(const TrayIconSettings&, const TrayIconSettings&) = default;
};

// One directory in place of every per-user application directory: the cache directory is its
// "caches" folder and the log directory its "logs" folder.
struct SingleDirectoryOverride {
    std::filesystem::path directory{};
    friend bool operator==(const SingleDirectoryOverride&, const SingleDirectoryOverride&) = default;
};

// A directory per kind; a kind left absent keeps the derived directory.
struct PerKindDirectoryOverride {
    std::optional<std::filesystem::path> config{};
    std::optional<std::filesystem::path> data{};
    std::optional<std::filesystem::path> local_data{};
    std::optional<std::filesystem::path> cache{};
    std::optional<std::filesystem::path> log{};
    friend bool operator==(const PerKindDirectoryOverride&, const PerKindDirectoryOverride&) = default;
};

using DirectoryOverride = std::variant<SingleDirectoryOverride, PerKindDirectoryOverride>;

struct AppSettings {
    std::vector<WindowSpec> windows{};
    SecuritySettings security{};
    std::optional<TrayIconSettings> tray_icon{};
    std::optional<DirectoryOverride> directory_override{};
    bool private_platform_api = false;
    bool global_api_object = false;
    bool use_identifier_as_desktop_id = false;
    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

struct ShellSettings {
    std::optional<std::string> product_name{};
    std::optional<std::string> version{};
    std::string identifier{};  // reverse-domain; names the per-user directories
    AppSettings app{};
    FrontendSettings frontend{};
    PackagingSettings packaging{};
    // Each plugin's settings by plugin name; a plugin without an entry gets JSON null.
    std::unordered_map<std::string, nlohmann::json> plugin_settings{};
    std::optional<std::string> main_binary_name{};
    std::optional<std::string> schema{};
    friend bool operator==(const ShellSettings&, const ShellSettings&) = default;
};

}  // namespace shell::settings
