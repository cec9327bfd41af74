/*
 * Fixes the packaging block of the shell settings: which package kinds to build, the icon files,
 * and the per-platform records.
 */
#include "launch_context/packaging.hpp"

namespace qel {

using namespace shell::settings;

// Nothing here reads or checks the listed paths; they are stored as text.
PackagingSettings make_packaging_settings() {
    // Windows installs the webview through a silent download bootstrapper and permits downgrades.
    // Android requires SDK 24 or above. The AppImage adds no files and leaves out the media
    // framework. The icons cover 32, 128 and 128@2x PNG sizes plus an .icns and an .ico, five in
    // all. The block is active and produces no updater artifacts.
    return PackagingSettings{
        .targets = AllPackageKinds{},
        .icon_files = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                       "icons/icon.icns", "icons/icon.ico"},
        .author = std::nullopt,
        .copyright = std::nullopt,
        .windows = WindowsPackaging{.webview_install_mode = DownloadBootstrapper{.silent = true},
                                    .certificate_thumbprint = std::nullopt,
                                    .digest_algorithm = std::nullopt,
                                    .timestamp_url = std::nullopt,
                                    .sign_command = std::nullopt,
                                    .minimum_webview_version = std::nullopt,
                                    .wix = std::nullopt,
                                    .nsis = std::nullopt,
                                    .allow_downgrades = true,
                                    .use_timestamp_protocol = false,
                                    .skip_runtime_check = false},
        .deb = DebianPackaging{},
        // The RPM, macOS and iOS records are the shell's defaults taken whole: release "1",
        // epoch 0; macOS 10.13 with the 660 × 400 disk-image window; iOS 15.0.
        .rpm = RpmPackaging{},
        .appimage = AppImagePackaging{.files = {}, .bundle_media_framework = false},
        .macos = MacosPackaging{},
        .ios = IosPackaging{},
        .android = AndroidPackaging{.min_sdk_version = 24,
                                    .version_code = std::nullopt,
                                    .auto_increment_version_code = false},
        .publisher = std::nullopt,
        .homepage = std::nullopt,
        .category = std::nullopt,
        .short_description = std::nullopt,
        .long_description = std::nullopt,
        .license = std::nullopt,
        .license_file = std::nullopt,
        .external_binaries = std::nullopt,
        .file_associations = std::nullopt,
        .resources = std::nullopt,
        .active = true,
        .create_updater_artifacts = false,
        .use_local_tools_dir = false,
    };
}

}  // namespace qel
