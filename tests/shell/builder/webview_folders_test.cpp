/*
 * Checks how webview data and cache folders are derived: by default the identifier goes under the
 * user's base data and cache directories, overrides replace one or both, and a window's data
 * directory replaces only the data folder, taken as given when absolute or joined under the
 * application's data folder when relative.
 */
#include "shell/builder/webview_folders.hpp"

#include <gtest/gtest.h>

namespace {

using shell::builder::application_webview_folders;
using shell::builder::UserBaseDirectories;
using shell::builder::window_webview_folders;
using shell::settings::PerKindDirectoryOverride;
using shell::settings::SingleDirectoryOverride;

const UserBaseDirectories kBase{.data = "/home/u/.local/share", .cache = "/home/u/.cache"};

TEST(WebviewFolders, IdentifierUnderTheUsersDataAndCacheDirectories) {
    const auto folders = application_webview_folders("com.norvela.desktop", std::nullopt, kBase);
    EXPECT_EQ(folders.data, "/home/u/.local/share/com.norvela.desktop");
    EXPECT_EQ(folders.cache, "/home/u/.cache/com.norvela.desktop");
}

TEST(WebviewFolders, OverridesReplaceTheDerivedFolders) {
    const auto single = application_webview_folders(
        "id", SingleDirectoryOverride{.directory = "/srv/app"}, kBase);
    EXPECT_EQ(single.data, "/srv/app");
    // A single override directory becomes the data folder, and the cache goes into its "caches"
    // subfolder.
    EXPECT_EQ(single.cache, "/srv/app/caches");

    const auto data_only = application_webview_folders(
        "id",
        PerKindDirectoryOverride{.config = "/c", .data = "/roaming", .local_data = "/local",
                                 .cache = std::nullopt, .log = std::nullopt},
        kBase);
    // From a per-kind override, local_data rather than data becomes the data folder, and a missing
    // cache falls back to the base cache directory joined with the identifier.
    EXPECT_EQ(data_only.data, "/local");
    EXPECT_EQ(data_only.cache, "/home/u/.cache/id");

    const auto cache_only = application_webview_folders(
        "id",
        PerKindDirectoryOverride{.config = std::nullopt, .data = std::nullopt,
                                 .local_data = std::nullopt, .cache = "/fast", .log = std::nullopt},
        kBase);
    EXPECT_EQ(cache_only.data, "/home/u/.local/share/id");
    EXPECT_EQ(cache_only.cache, "/fast");
}

TEST(WebviewFolders, WindowDataDirectoryReplacesTheDataFolderOnly) {
    const auto app = application_webview_folders("id", std::nullopt, kBase);
    EXPECT_EQ(window_webview_folders(app, std::nullopt), app);
    EXPECT_EQ(window_webview_folders(app, "/abs/profile").data, "/abs/profile");
    // The relative "second" is joined under the application's data folder, while the cache stays
    // the application's.
    EXPECT_EQ(window_webview_folders(app, "second").data, "/home/u/.local/share/id/second");
    EXPECT_EQ(window_webview_folders(app, "second").cache, app.cache);
}

}  // namespace
