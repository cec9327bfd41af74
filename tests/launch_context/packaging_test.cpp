#include <gtest/gtest.h>

#include "built_context.hpp"

namespace qel {
namespace {

using namespace shell::settings;

const PackagingSettings& packaging() { return testing::built_context().settings.packaging; }

TEST(PackagingValues, EveryKindAndTheFiveIconFilesInOrder) {
    EXPECT_TRUE(std::holds_alternative<AllPackageKinds>(packaging().targets));
    EXPECT_EQ(packaging().icon_files,
              (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                        "icons/icon.icns", "icons/icon.ico"}));
    EXPECT_FALSE(packaging().author.has_value());
    EXPECT_FALSE(packaging().copyright.has_value());
}

TEST(PackagingValues, WebviewRuntimeIsDownloadedSilentlyNotFixed) {
    const WebviewInstallMode& mode = packaging().windows.webview_install_mode;
    EXPECT_FALSE(std::holds_alternative<FixedRuntime>(mode));
    ASSERT_TRUE(std::holds_alternative<DownloadBootstrapper>(mode));
    EXPECT_TRUE(std::get<DownloadBootstrapper>(mode).silent);
}

TEST(PackagingValues, SystemRecordsCarryTheirNumbersAndTexts) {
    const DiskImageLayout& dmg = packaging().macos.dmg;
    EXPECT_EQ(dmg.window_size, (Size32{.width = 660, .height = 400}));
    EXPECT_EQ(dmg.app_position, (Position32{.x = 180, .y = 170}));
    EXPECT_EQ(dmg.application_folder_position, (Position32{.x = 480, .y = 170}));
    EXPECT_FALSE(dmg.background.has_value());
    EXPECT_FALSE(dmg.window_position.has_value());
    EXPECT_TRUE(packaging().macos.hardened_runtime);
    EXPECT_EQ(packaging().macos.minimum_system_version, std::optional<std::string>("10.13"));
    EXPECT_EQ(packaging().ios.minimum_system_version, "15.0");
    EXPECT_EQ(packaging().android.min_sdk_version, 24u);
    EXPECT_FALSE(packaging().android.version_code.has_value());
    EXPECT_EQ(packaging().rpm.release, "1");
    EXPECT_EQ(packaging().rpm.epoch, 0u);
    EXPECT_TRUE(packaging().deb.files.empty());
    EXPECT_FALSE(packaging().deb.depends.has_value());
}

// Each record of the block written out whole, every member by name, and compared with the built
// one: a value nobody checks one by one (a switch, an option left absent) still cannot change
// unnoticed, including the defaults that the RPM, macOS and iOS records take from the shell.

const WindowsPackaging kWindows{.webview_install_mode = DownloadBootstrapper{.silent = true},
                                .certificate_thumbprint = std::nullopt,
                                .digest_algorithm = std::nullopt,
                                .timestamp_url = std::nullopt,
                                .sign_command = std::nullopt,
                                .minimum_webview_version = std::nullopt,
                                .wix = std::nullopt,
                                .nsis = std::nullopt,
                                .allow_downgrades = true,
                                .use_timestamp_protocol = false,
                                .skip_runtime_check = false};

const DebianPackaging kDebian{.depends = std::nullopt,
                              .recommends = std::nullopt,
                              .provides = std::nullopt,
                              .conflicts = std::nullopt,
                              .replaces = std::nullopt,
                              .section = std::nullopt,
                              .priority = std::nullopt,
                              .changelog = std::nullopt,
                              .desktop_template = std::nullopt,
                              .pre_install_script = std::nullopt,
                              .post_install_script = std::nullopt,
                              .pre_remove_script = std::nullopt,
                              .post_remove_script = std::nullopt,
                              .files = {}};

const RpmPackaging kRpm{.release = "1",
                        .epoch = 0,
                        .depends = std::nullopt,
                        .recommends = std::nullopt,
                        .provides = std::nullopt,
                        .conflicts = std::nullopt,
                        .obsoletes = std::nullopt,
                        .desktop_template = std::nullopt,
                        .pre_install_script = std::nullopt,
                        .post_install_script = std::nullopt,
                        .pre_remove_script = std::nullopt,
                        .post_remove_script = std::nullopt,
                        .compression = std::nullopt,
                        .files = {}};

const AppImagePackaging kAppImage{.files = {}, .bundle_media_framework = false};

const MacosPackaging kMacos{
    .minimum_system_version = "10.13",
    .dmg = DiskImageLayout{.window_size = {.width = 660, .height = 400},
                           .app_position = {.x = 180, .y = 170},
                           .application_folder_position = {.x = 480, .y = 170},
                           .background = std::nullopt,
                           .window_position = std::nullopt},
    .hardened_runtime = true,
    .exception_domain = std::nullopt,
    .signing_identity = std::nullopt,
    .provider_short_name = std::nullopt,
    .entitlements = std::nullopt,
    .bundle_version = std::nullopt,
    .bundle_name = std::nullopt,
    .frameworks = std::nullopt,
    .info_plist = std::nullopt,
    .files = {}};

const IosPackaging kIos{.minimum_system_version = "15.0",
                        .development_team = std::nullopt,
                        .bundle_version = std::nullopt,
                        .frameworks = std::nullopt,
                        .info_plist = std::nullopt,
                        .template_path = std::nullopt};

const AndroidPackaging kAndroid{.min_sdk_version = 24, .version_code = std::nullopt,
                                .auto_increment_version_code = false};

const PackagingSettings kPackaging{
    .targets = AllPackageKinds{},
    .icon_files = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                   "icons/icon.ico"},
    .author = std::nullopt,
    .copyright = std::nullopt,
    .windows = kWindows,
    .deb = kDebian,
    .rpm = kRpm,
    .appimage = kAppImage,
    .macos = kMacos,
    .ios = kIos,
    .android = kAndroid,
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
    .use_local_tools_dir = false};

TEST(PackagingRecords, EachSystemRecordIsExactlyItsTable) {
    // Compared as a whole record each: a failure names the record.
    EXPECT_TRUE(packaging().windows == kWindows) << "Windows";
    EXPECT_TRUE(packaging().deb == kDebian) << "Debian package";
    EXPECT_TRUE(packaging().rpm == kRpm) << "RPM package";
    EXPECT_TRUE(packaging().appimage == kAppImage) << "AppImage";
    EXPECT_TRUE(packaging().macos == kMacos) << "macOS";
    EXPECT_TRUE(packaging().ios == kIos) << "iOS";
    EXPECT_TRUE(packaging().android == kAndroid) << "Android";
}

TEST(PackagingRecords, TheWholeBlockWithItsOptionsAndSwitchesIsExactlyItsTable) {
    EXPECT_TRUE(packaging() == kPackaging);
}

}  // namespace
}  // namespace qel
