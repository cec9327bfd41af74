#pragma once

// How the application is turned into installers and packages. Nothing here is read while the
// program runs, except the WebView2 install mode of the Windows record and the author and
// copyright texts of the default menu's About entry.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/settings/packaging_platforms.hpp"

namespace shell::settings {

enum class PackageKind { Deb, Rpm, AppImage, Msi, Nsis, App, Dmg };

struct AllPackageKinds {
    friend bool operator==(AllPackageKinds, AllPackageKinds) = default;
};
using PackageKinds = std::variant<AllPackageKinds, std::vector<PackageKind>>;

struct FileAssociation {
    std::vector<std::string> extensions{};
    std::optional<std::string> name{};
    std::optional<std::string> description{};
    std::optional<std::string> mime_type{};
    friend bool operator==(const FileAssociation&, const FileAssociation&) = default;
};

// Extra resources: a list of source paths, or a map from source to destination.
using PackageResources = std::variant<std::vector<std::string>, std::map<std::string, std::string>>;

struct PackagingSettings {
    PackageKinds targets = AllPackageKinds{};
    std::vector<std::string> icon_files{};
    std::optional<std::string> author{};     // the only author of the About entry
    std::optional<std::string> copyright{};  // the copyright of the About entry
    WindowsPackaging windows{};
    DebianPackaging deb{};
    RpmPackaging rpm{};
    AppImagePackaging appimage{};
    MacosPackaging macos{};
    IosPackaging ios{};
    AndroidPackaging android{};
    std::optional<std::string> publisher{};
    std::optional<std::string> homepage{};
    std::optional<std::string> category{};
    std::optional<std::string> short_description{};
    std::optional<std::string> long_description{};
    std::optional<std::string> license{};
    std::optional<std::filesystem::path> license_file{};
    std::optional<std::vector<std::string>> external_binaries{};
    std::optional<std::vector<FileAssociation>> file_associations{};
    std::optional<PackageResources> resources{};
    bool active = true;
    bool create_updater_artifacts = false;
    bool use_local_tools_dir = false;
    friend bool operator==(const PackagingSettings&, const PackagingSettings&) = default;
};

}  // namespace shell::settings
