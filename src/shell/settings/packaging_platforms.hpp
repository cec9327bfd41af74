/*
 * Defines plain value records, one per target system, along with the small helper types they use,
 * for PackagingSettings to hold as members. Every record compares member by member through a
 * defaulted operator==, so two records are equal only when every field matches. Exclusive forms,
 * such as the WebView2 install modes, are std::variant alternatives. A setting that may be left
 * unset is a std::optional, which keeps "unset" apart from an empty or zero value.
 */
#pragma once

// The per-system records of the packaging settings. Each default-constructed record holds the
// shell's defaults for that system. Maps are ordered by key, byte by byte.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace shell::settings {

// Files copied into a package: destination inside the package -> source.
using PackageFiles = std::map<std::string, std::string>;

// How a Windows installer brings the WebView2 runtime along. Only the fixed runtime changes
// anything at run time: the shell points the WebView2 loader at that folder.
struct SkipWebviewInstall {
    // Holds no data, so any two values compare equal, and only the variant's active alternative
    // tells this mode apart.
    friend bool operator==(SkipWebviewInstall, SkipWebviewInstall) = default;
};
struct DownloadBootstrapper {
    // Defaults to true here and in the two records below, so a mode with silent set to false
    // compares unequal to that mode's default.
    bool silent = true;
    friend bool operator==(DownloadBootstrapper, DownloadBootstrapper) = default;
};
struct EmbedBootstrapper {
    bool silent = true;
    friend bool operator==(EmbedBootstrapper, EmbedBootstrapper) = default;
};
struct OfflineInstaller {
    bool silent = true;
    friend bool operator==(OfflineInstaller, OfflineInstaller) = default;
};
struct FixedRuntime {
    std::filesystem::path path{};  // relative to the executable's folder
    friend bool operator==(const FixedRuntime&, const FixedRuntime&) = default;
};
using WebviewInstallMode = std::variant<SkipWebviewInstall, DownloadBootstrapper, EmbedBootstrapper,
                                        OfflineInstaller, FixedRuntime>;

struct WixSettings {
    std::optional<std::string> version{};
    std::vector<std::string> languages{};
    std::optional<std::filesystem::path> template_path{};
    friend bool operator==(const WixSettings&, const WixSettings&) = default;
};

struct NsisSettings {
    std::optional<std::filesystem::path> template_path{};
    std::optional<std::filesystem::path> installer_icon{};
    std::vector<std::string> languages{};
    friend bool operator==(const NsisSettings&, const NsisSettings&) = default;
};

struct WindowsPackaging {
    // A default-constructed record picks the silent download bootstrapper, not the fixed runtime,
    // so nothing changes at run time until a FixedRuntime is stored here.
    WebviewInstallMode webview_install_mode = DownloadBootstrapper{.silent = true};
    std::optional<std::string> certificate_thumbprint{};
    std::optional<std::string> digest_algorithm{};
    std::optional<std::string> timestamp_url{};
    std::optional<std::string> sign_command{};
    std::optional<std::string> minimum_webview_version{};
    std::optional<WixSettings> wix{};
    std::optional<NsisSettings> nsis{};
    bool allow_downgrades = true;
    bool use_timestamp_protocol = false;
    bool skip_runtime_check = false;
    friend bool operator==(const WindowsPackaging&, const WindowsPackaging&) = default;
};

struct DebianPackaging {
    // Each optional list keeps an unset list apart from an empty one: std::nullopt and an empty
    // vector compare unequal.
    std::optional<std::vector<std::string>> depends{};
    std::optional<std::vector<std::string>> recommends{};
    std::optional<std::vector<std::string>> provides{};
    std::optional<std::vector<std::string>> conflicts{};
    std::optional<std::vector<std::string>> replaces{};
    std::optional<std::string> section{};
    std::optional<std::string> priority{};
    std::optional<std::filesystem::path> changelog{};
    std::optional<std::filesystem::path> desktop_template{};
    std::optional<std::filesystem::path> pre_install_script{};
    std::optional<std::filesystem::path> post_install_script{};
    std::optional<std::filesystem::path> pre_remove_script{};
    std::optional<std::filesystem::path> post_remove_script{};
    // Keyed by destination, so each path inside the package has exactly one source.
    PackageFiles files{};
    friend bool operator==(const DebianPackaging&, const DebianPackaging&) = default;
};

enum class RpmCompression { Gzip, Zstd, Xz, Bzip2, None };

struct RpmPackaging {
    std::string release = "1";  // a text, as RPM's Release tag is
    // Unsigned 32-bit, so the epoch runs from 0 to 4294967295 and can never be negative.
    std::uint32_t epoch = 0;
    std::optional<std::vector<std::string>> depends{};
    std::optional<std::vector<std::string>> recommends{};
    std::optional<std::vector<std::string>> provides{};
    std::optional<std::vector<std::string>> conflicts{};
    std::optional<std::vector<std::string>> obsoletes{};
    std::optional<std::filesystem::path> desktop_template{};
    std::optional<std::filesystem::path> pre_install_script{};
    std::optional<std::filesystem::path> post_install_script{};
    std::optional<std::filesystem::path> pre_remove_script{};
    std::optional<std::filesystem::path> post_remove_script{};
    // Absent by default, which compares unequal to an explicit RpmCompression::None.
    std::optional<RpmCompression> compression{};
    PackageFiles files{};
    friend bool operator==(const RpmPackaging&, const RpmPackaging&) = default;
};

struct AppImagePackaging {
    PackageFiles files{};
    bool bundle_media_framework = false;
    friend bool operator==(const AppImagePackaging&, const AppImagePackaging&) = default;
};

// Unsigned fields, so neither a width nor a height can be negative.
struct Size32 {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(Size32, Size32) = default;
};

// Unsigned like Size32, so a position can never lie left of or above the origin.
struct Position32 {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    friend bool operator==(Position32, Position32) = default;
};

// The window of a macOS disk image.
struct DiskImageLayout {
    // With the defaults, a 660 by 400 window puts the app icon and the application folder icon on
    // the same row, y 170, at x 180 and x 480. The two are 300 apart and mirrored about the
    // window's middle at x 330.
    Size32 window_size{.width = 660, .height = 400};
    Position32 app_position{.x = 180, .y = 170};
    Position32 application_folder_position{.x = 480, .y = 170};
    std::optional<std::filesystem::path> background{};
    // Absent by default, unlike the three layout values above, which always carry numbers.
    std::optional<Position32> window_position{};
    friend bool operator==(const DiskImageLayout&, const DiskImageLayout&) = default;
};

struct MacosPackaging {
    // Optional, yet given a value by default, so the record must be reset to std::nullopt to leave
    // it unset. The iOS record below keeps its minimum as a plain string, which can only be
    // changed, never left out.
    std::optional<std::string> minimum_system_version = "10.13";
    DiskImageLayout dmg{};
    bool hardened_runtime = true;
    std::optional<std::string> exception_domain{};
    std::optional<std::string> signing_identity{};
    std::optional<std::string> provider_short_name{};
    std::optional<std::string> entitlements{};
    std::optional<std::string> bundle_version{};
    std::optional<std::string> bundle_name{};
    std::optional<std::vector<std::string>> frameworks{};
    std::optional<std::filesystem::path> info_plist{};
    PackageFiles files{};
    friend bool operator==(const MacosPackaging&, const MacosPackaging&) = default;
};

struct IosPackaging {
    std::string minimum_system_version = "15.0";
    std::optional<std::string> development_team{};
    std::optional<std::string> bundle_version{};
    std::optional<std::vector<std::string>> frameworks{};
    std::optional<std::filesystem::path> info_plist{};
    std::optional<std::filesystem::path> template_path{};
    friend bool operator==(const IosPackaging&, const IosPackaging&) = default;
};

struct AndroidPackaging {
    // Stored as an unsigned API level, which the default record sets to 24.
    std::uint32_t min_sdk_version = 24;
    std::optional<std::uint32_t> version_code{};
    bool auto_increment_version_code = false;
    friend bool operator==(const AndroidPackaging&, const AndroidPackaging&) = default;
};

}  // namespace shell::settings
