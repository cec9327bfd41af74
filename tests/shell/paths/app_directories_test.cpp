/*
 * Checks how per-user folders are worked out. user_base_folders turns the home folder and the XDG
 * variables into data, config and cache bases. app_directories then joins those bases with the
 * application identifier, unless a directory override from the settings replaces every kind or
 * only some. webview_folders picks the webview's data and cache folders from the result, and any
 * kind whose base cannot be found stays absent.
 */
#include "shell/paths/app_directories.hpp"

#include <gtest/gtest.h>

namespace shell::paths {
namespace {

using std::filesystem::path;

// One named input environment and the bases it must yield.
struct BaseCase {
    const char* name;
    XdgEnvironment environment;
    UserBaseFolders expected;
};

TEST(UserBaseFolders, FollowTheXdgRules) {
    // An absolute variable wins over home; an empty or relative variable is ignored, and so is an
    // empty or relative home, which leaves absent each kind without an absolute variable. With
    // only home /h, data becomes /h/.local/share, config /h/.config and cache /h/.cache.
    const BaseCase cases[] = {
        {"home only",
         {.home = "/home/ada"},
         {.data = "/home/ada/.local/share", .config = "/home/ada/.config", .cache = "/home/ada/.cache"}},
        {"variables win over home",
         {.home = "/home/ada", .data_home = "/d", .config_home = "/c", .cache_home = "/k"},
         {.data = "/d", .config = "/c", .cache = "/k"}},
        {"empty and relative variables are ignored",
         {.home = "/home/ada", .data_home = "", .config_home = "relative/conf", .cache_home = "/k"},
         {.data = "/home/ada/.local/share", .config = "/home/ada/.config", .cache = "/k"}},
        {"no home: only the absolute variables",
         {.data_home = "/d"},
         {.data = "/d", .config = std::nullopt, .cache = std::nullopt}},
        {"empty home counts as none", {.home = ""}, {}},
        {"relative home counts as none", {.home = "ada"}, {}},
        {"nothing set", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(user_base_folders(c.environment), c.expected) << c.name;
    }
}

const UserBaseFolders kBases{.data = "/home/ada/.local/share",
                             .config = "/home/ada/.config",
                             .cache = "/home/ada/.cache"};

TEST(AppDirectories, DerivedFromTheBasesAndTheIdentifier) {
    const AppDirectories dirs = app_directories(kBases, "com.norvela.desktop", std::nullopt);
    EXPECT_EQ(dirs.config, path("/home/ada/.config/com.norvela.desktop"));
    EXPECT_EQ(dirs.data, path("/home/ada/.local/share/com.norvela.desktop"));
    // data and local_data share the data base, and the log folder is the logs subfolder of the
    // data folder.
    EXPECT_EQ(dirs.local_data, path("/home/ada/.local/share/com.norvela.desktop"));
    EXPECT_EQ(dirs.cache, path("/home/ada/.cache/com.norvela.desktop"));
    EXPECT_EQ(dirs.log, path("/home/ada/.local/share/com.norvela.desktop/logs"));

    const WebviewFolders webview = webview_folders(dirs);
    EXPECT_EQ(webview.data, path("/home/ada/.local/share/com.norvela.desktop"));
    EXPECT_EQ(webview.cache, path("/home/ada/.cache/com.norvela.desktop"));
}

TEST(AppDirectories, UnresolvedBasesLeaveTheirKindsAbsent) {
    const AppDirectories dirs =
        app_directories(UserBaseFolders{.data = std::nullopt, .config = "/c", .cache = std::nullopt},
                        "com.norvela.desktop", std::nullopt);
    EXPECT_EQ(dirs.config, path("/c/com.norvela.desktop"));
    // With no data base the log folder is absent too, and the webview gets no folders at all.
    EXPECT_FALSE(dirs.data);
    EXPECT_FALSE(dirs.local_data);
    EXPECT_FALSE(dirs.cache);
    EXPECT_FALSE(dirs.log);
    EXPECT_EQ(webview_folders(dirs), WebviewFolders{});
}

TEST(AppDirectories, SingleDirectoryOverrideServesEveryKind) {
    const AppDirectories dirs = app_directories(
        UserBaseFolders{}, "com.norvela.desktop",
        settings::DirectoryOverride{settings::SingleDirectoryOverride{.directory = "/portable"}});
    // One folder serves config, data and local data directly, while cache and logs get its caches
    // and logs subfolders; the identifier is not appended.
    EXPECT_EQ(dirs, (AppDirectories{.config = "/portable",
                                    .data = "/portable",
                                    .local_data = "/portable",
                                    .cache = "/portable/caches",
                                    .log = "/portable/logs"}));
}

TEST(AppDirectories, PerKindOverrideReplacesOnlyTheKindsItNames) {
    const AppDirectories dirs = app_directories(
        kBases, "com.norvela.desktop",
        settings::DirectoryOverride{settings::PerKindDirectoryOverride{
            .config = std::nullopt, .data = std::nullopt, .local_data = "/fast/local",
            .cache = std::nullopt, .log = "/var/log/qel"}});
    // Kinds the override leaves unset keep the folders derived from the bases; the named ones are
    // used as given, without the identifier.
    EXPECT_EQ(dirs.config, path("/home/ada/.config/com.norvela.desktop"));
    EXPECT_EQ(dirs.data, path("/home/ada/.local/share/com.norvela.desktop"));
    EXPECT_EQ(dirs.local_data, path("/fast/local"));
    EXPECT_EQ(dirs.cache, path("/home/ada/.cache/com.norvela.desktop"));
    EXPECT_EQ(dirs.log, path("/var/log/qel"));
}

}  // namespace
}  // namespace shell::paths
