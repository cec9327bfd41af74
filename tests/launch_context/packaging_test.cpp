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

// Everything the tests above do not name is the shell's default: the program sets the five icon
// files and leaves every other member, switch and option as the shell has it. A value nobody
// checks one by one (a switch turned, an option given a value) cannot change unnoticed.
TEST(PackagingRecords, EveryMemberNotNamedAboveIsTheShellsDefault) {
    PackagingSettings expected;
    expected.icon_files = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                           "icons/icon.icns", "icons/icon.ico"};
    // Compared record by record first, so that a failure names the record.
    EXPECT_TRUE(packaging().windows == expected.windows) << "Windows";
    EXPECT_TRUE(packaging().deb == expected.deb) << "Debian package";
    EXPECT_TRUE(packaging().rpm == expected.rpm) << "RPM package";
    EXPECT_TRUE(packaging().appimage == expected.appimage) << "AppImage";
    EXPECT_TRUE(packaging().macos == expected.macos) << "macOS";
    EXPECT_TRUE(packaging().ios == expected.ios) << "iOS";
    EXPECT_TRUE(packaging().android == expected.android) << "Android";
    EXPECT_TRUE(packaging() == expected);
}

}  // namespace
}  // namespace qel
